/*
 * Parses the mouse options one argument pair at a time and lays the collected values over a
 * project's publish settings. ReadMouseFlag fills an SMouseFlags as the arguments are read;
 * ApplyTo then copies each given option into CPublishSettings, and every option not given keeps
 * the project's stored value.
 */
#include "cli/MouseFlags.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

// Accepts only a whole decimal string within low to high inclusive; a '+' sign, spaces or trailing
// text such as "5px" give nullopt.
std::optional<int32_t> Integer(const std::string& v, int32_t low, int32_t high) {
    int32_t n = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), n);
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

// "RRGGBB" as 0x00BBGGRR.
std::optional<uint32_t> Colour(std::string v) {
    if (v.starts_with("#")) {
        v.erase(0, 1);
    }
    uint32_t rgb = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), rgb, 16);
    if (v.size() != 6 || res.ec != std::errc() || res.ptr != v.data() + v.size()) {
        return std::nullopt;
    }
    // Swaps the red and blue bytes: "#FF8000" is stripped to FF8000 and yields 0x000080FF.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

void SMouseFlags::ApplyTo(CPublishSettings& settings) const {
    SCursorLookSettings& cursor = settings.m_cursor;
    cursor.bDisplay = display.value_or(cursor.bDisplay);
    cursor.bHighlight = highlight.value_or(cursor.bHighlight);
    cursor.bShadow = shadow.value_or(cursor.bShadow);
    cursor.bHiddenActivity = hidden.value_or(cursor.bHiddenActivity);
    cursor.crColor = color.value_or(cursor.crColor);
    settings.m_bClickRing = ring.value_or(settings.m_bClickRing);
    settings.m_nClickSize = clickSize.value_or(settings.m_nClickSize);
    settings.m_bClickSound = clickSound.value_or(settings.m_bClickSound);
    settings.m_bKeySound = keySound.value_or(settings.m_bKeySound);
    settings.m_sound.nVolume = volume.value_or(settings.m_sound.nVolume);
}

bool ReadMouseFlag(std::span<const std::string> args, size_t& i, SMouseFlags& flags,
                   std::string& error) {
    const std::string& a = args[i];
    const std::pair<std::string_view, std::optional<bool> SMouseFlags::*> switches[] = {
        {"--mouse", &SMouseFlags::display},      {"--highlight", &SMouseFlags::highlight},
        {"--shadow", &SMouseFlags::shadow},      {"--hidden-activity", &SMouseFlags::hidden},
        {"--click-ring", &SMouseFlags::ring},    {"--click-sound", &SMouseFlags::clickSound},
        {"--key-sound", &SMouseFlags::keySound},
    };
    const bool known = a == "--click-size" || a == "--volume" || a == "--color" ||
                       std::ranges::any_of(switches, [&](const auto& s) { return s.first == a; });
    // A known option given as the last argument returns false too, leaving i where it was.
    if (!known || i + 1 >= args.size()) {
        return false;
    }
    const std::string& v = args[++i];
    for (const auto& [name, member] : switches) {
        if (name == a) {
            if (v != "on" && v != "off") {
                error = a + " is on or off, not '" + v + "'";
            }
            // True is returned even when the value is rejected, so the caller must check error,
            // which is only ever assigned, never cleared. A bad switch value still stores off, a
            // bad number or colour resets that option to unset, and a repeated option keeps its
            // last value.
            flags.*member = v == "on";
            return true;
        }
    }
    if (a == "--click-size") {
        flags.clickSize = Integer(v, 1, 100);
        if (!flags.clickSize) {
            error = "the click size must be 1 to 100 pixels, not '" + v + "'";
        }
    } else if (a == "--volume") {
        flags.volume = Integer(v, 0, 30);
        if (!flags.volume) {
            error = "the volume must be 0 to 30, not '" + v + "'";
        }
    } else {
        flags.color = Colour(v);
        if (!flags.color) {
            error = "the colour is six hexadecimal digits RRGGBB, not '" + v + "'";
        }
    }
    return true;
}
