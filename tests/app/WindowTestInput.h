// Synthetic input for the window tests: keys, typed text and clicks through XTest, each followed
// by a short time in which Qt handles what they caused.
#pragma once

#include <QPoint>
#include <initializer_list>
#include <string>

#include "tests/app/WindowTestWaits.h"
#include "tests/support/TestKeySyms.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/XTestInput.h"

inline void PressAndSettle(CTestKeyboard& keyboard, std::initializer_list<xcb_keysym_t> keys) {
    keyboard.Press(keys);
    Settle(60);
}

// Letters, digits and punctuation without Shift; capitals with Shift.
inline void TypeAndSettle(CTestKeyboard& keyboard, const std::string& text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            PressAndSettle(keyboard, {testkeys::kShift, static_cast<xcb_keysym_t>(c - 'A' + 'a')});
        } else {
            PressAndSettle(keyboard, {static_cast<xcb_keysym_t>(static_cast<unsigned char>(c))});
        }
    }
}

inline void ClickAndSettle(CXTestInput& mouse, const QPoint& global) {
    mouse.MoveTo(global.x(), global.y());
    mouse.Click(1);
    mouse.Sync();
    Settle();
}
