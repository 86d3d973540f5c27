// The program's own click and key sounds, WAV files made in the build (cmake/ClickSounds.cmake).
#pragma once

#include <array>
#include <span>
#include <string_view>

struct SClickSoundData {
    std::string_view name;
    std::span<const unsigned char> wav;
};

// "IDR_CLICK_DOWN", "IDR_CLICK_UP", "IDR_KEY1_DOWN", "IDR_KEY2_DOWN", "IDR_KEY1_UP",
// "IDR_KEY2_UP", in that order.
const std::array<SClickSoundData, 6>& ClickSoundTable();
