// The publish dialog's bar preview: a small movie of the control bar alone, in the chosen look
// and colours, that plays for a while so that the thumb moves and the time counts.
#pragma once

#include <cstdint>
#include <string>

#include <array>
#include "publish/controlbar/BarLayout.h"

struct SBarPreview {
    int32_t nWidth = 400;  // pixels
    EBarStyle style = kBarClassic;
    std::array<uint32_t, 6> colors{};  // Symbol, Edge, Button, Over, Down, Panel (0x00BBGGRR)
    SBarSwitches switches;
    uint32_t nBackground = 0xC0C0C0;  // around the bar, 0x00BBGGRR
};

// The movie's frame rate and length.
inline constexpr int32_t kBarPreviewRate = 20;
inline constexpr uint32_t kBarPreviewFrames = 20 * 75;

// The height of the preview movie: one bar of a movie as wide, 23 pixels for "Classic" and 29
// for the other looks, two rows when a styled bar does not fit in one.
int32_t BarPreviewHeight(const SBarPreview& preview);

// Writes the preview movie to `path`; false with `why` when it cannot be written.
bool WriteBarPreviewMovie(const SBarPreview& preview, const std::string& path, std::string& why);
