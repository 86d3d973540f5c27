/*
 * Turns a movie width and a look into the control bar's row height, button width, symbol size and
 * bevel, and falls back to a two-row Classic bar when a styled row is too narrow. It also picks
 * the time display's form and width from the movie's length. BarStyleOf checks every stored style
 * before it indexes the name table.
 */
#include "publish/controlbar/BarSizing.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kStyleNames[kBarStyleCount] = {
    "Classic",     "Glasso Square",  "Glasso Round", "Vista Square",
    "Vista Round", "Vista Bordered", "Vista Plain",  "Vista Glass"};

constexpr int32_t kStyledHeight = 29;

SBarSize SizeRow(int32_t width, EBarStyle style) {
    SBarSize s;
    s.style = style;
    // Classic height is width / 7, rounded up to even and kept in 13..23: 400 px gives 57, then
    // 58, then 23. Styled looks always use 29.
    int32_t h = width / 7;
    h += h & 1;
    h = std::clamp(h, 13, 23);
    if (style != kBarClassic) {
        h = kStyledHeight;
    }
    s.nHeight = h;
    s.nSymbol = h - 6;
    s.nButton = std::min(s.nSymbol + s.nSymbol / 2, width / 8);
    s.nBevel = s.nButton < 5 ? 0 : 2;
    s.nSymbol = std::min(s.nSymbol, s.nButton);
    return s;
}

}  // namespace

const char* BarStyleName(int32_t style) {
    return kStyleNames[BarStyleOf(style)];
}

EBarStyle BarStyleOf(int32_t stored) {
    return stored >= 0 && stored < kBarStyleCount ? EBarStyle(stored) : kDefaultBarStyle;
}

SBarSize SizeBar(int32_t width, EBarStyle style, bool bar) {
    if (!bar) {
        return {};
    }
    width = std::max(width, 1);
    SBarSize s = SizeRow(width, style);
    // A styled row needs ten button widths. At 300 px its 34 px buttons would need 340, so the bar
    // falls back to Classic rows of 23 px, two of them.
    if (width - 8 * s.nButton < 2 * s.nButton && style != kBarClassic) {
        s = SizeRow(width, kBarClassic);
        s.nExtraRow = s.nHeight;
    }
    return s;
}

STimeDisplay TimeDisplayFor(double seconds) {
    if (seconds >= 3600) {
        return {"0:00:00", 50, true, true};
    }
    if (seconds >= 600) {
        return {"00:00", 43, false, true};
    }
    return {"0:00", 32, false, false};
}

std::string FormatBarTime(int64_t seconds, const STimeDisplay& display) {
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    char text[32];
    if (display.bHours) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)hours, (long long)minutes,
                      (long long)(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, display.bTwoDigitMinutes ? "%02lld:%02lld" : "%lld:%02lld",
                      (long long)minutes, (long long)(seconds % 60));
    }
    return text;
}
