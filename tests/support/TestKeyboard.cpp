/*
 * Presses keys by keysym on a test X display. The constructor opens its own xcb connection only to
 * map keysyms to keycodes, while key events go through m_input, built from the same display name.
 * Press sends every key down in the given order and up in reverse order, then calls Sync. Hold
 * changes a single key.
 */
#include "tests/support/TestKeyboard.h"

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

CTestKeyboard::CTestKeyboard(const std::string& display) : m_input(display) {
    m_pConnection = xcb_connect(display.c_str(), nullptr);
    // The symbol table is allocated only on a working connection.
    if (xcb_connection_has_error(m_pConnection) == 0) {
        m_pSymbols = xcb_key_symbols_alloc(m_pConnection);
    }
}

CTestKeyboard::~CTestKeyboard() {
    if (m_pSymbols != nullptr) {
        xcb_key_symbols_free(m_pSymbols);
    }
    // xcb_connect returns a connection object even on error, and that object still has to be
    // released.
    xcb_disconnect(m_pConnection);
}

xcb_keycode_t CTestKeyboard::Code(xcb_keysym_t sym) const {
    // xcb_key_symbols_get_keycode returns a malloc'd list of keycodes; the first is used, and a
    // keysym with no keycode gives 0.
    xcb_keycode_t* all = xcb_key_symbols_get_keycode(m_pSymbols, sym);
    const xcb_keycode_t code = all != nullptr ? all[0] : 0;
    std::free(all);
    return code;
}

void CTestKeyboard::Press(std::initializer_list<xcb_keysym_t> keys) {
    std::vector<xcb_keycode_t> codes;
    for (xcb_keysym_t k : keys) {
        codes.push_back(Code(k));
    }
    for (xcb_keycode_t c : codes) {
        m_input.Key(c, true);
    }
    // Release in reverse order keeps keys pressed first held until the rest are up: {kShift,
    // kLeft} gives Shift down, Left down, Left up, Shift up.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        m_input.Key(*it, false);
    }
    m_input.Sync();
}

void CTestKeyboard::Hold(xcb_keysym_t key, bool bDown) {
    m_input.Key(Code(key), bDown);
    m_input.Sync();
}
