// "Compression preset:": named sets of the soundtrack's quality, sample frequency, channels and
// sample size. A preset only fills in those choices; the settings keep no preset of their own, so
// the preset shown is the one the choices match, or "Custom".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "publish/PublishSettings.h"

struct SSoundPreset {
    const char* name;     // as the list shows it
    const char* cliName;  // as `quillo publish --sound-preset` takes it
    int32_t nAdpcmBits;   // "Quality:", 2 to 5 bits
    int32_t nRateIndex;   // "Sample frequency:", 5.5, 11, 22 or 44 kHz
    bool bStereo;         // "Channels:"
    bool b16Bit;          // "Sample size:"
};

inline constexpr std::array<SSoundPreset, 5> kSoundPresets = {{
    {"High compression", "high-compression", 2, 0, false, true},
    {"Medium compression", "medium-compression", 3, 1, false, true},
    {"Normal", "normal", 4, 1, false, true},
    {"Medium quality", "medium-quality", 4, 2, false, true},
    {"High quality", "high-quality", 5, 3, true, true},
}};
// The list position after the presets.
inline constexpr int kSoundPresetCustom = int(kSoundPresets.size());

void ApplySoundPreset(const SSoundPreset& preset, SMovieSoundSettings& sound);
// The position of the preset that `sound` matches, or kSoundPresetCustom.
int SoundPresetOf(const SMovieSoundSettings& sound);
std::optional<SSoundPreset> SoundPresetNamed(std::string_view cliName);
