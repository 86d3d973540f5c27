/*
 * Moves sound choices between the settings and the preset list: applying a preset, matching one,
 * or finding one by its command-line name.
 */
#include "publish/SoundPreset.h"

void ApplySoundPreset(const SSoundPreset& preset, SMovieSoundSettings& sound) {
    sound.nAdpcmBits = preset.nAdpcmBits;
    sound.nRateIndex = preset.nRateIndex;
    sound.bStereo = preset.bStereo;
    sound.b16Bit = preset.b16Bit;
}

// All four fields must match; for example 4 bits, index 1, mono and 16-bit give 2, while stereo
// instead gives kSoundPresetCustom.
int SoundPresetOf(const SMovieSoundSettings& sound) {
    for (size_t i = 0; i < kSoundPresets.size(); ++i) {
        const SSoundPreset& p = kSoundPresets[i];
        if (p.nAdpcmBits == sound.nAdpcmBits && p.nRateIndex == sound.nRateIndex &&
            p.bStereo == sound.bStereo && p.b16Bit == sound.b16Bit) {
            return int(i);
        }
    }
    return kSoundPresetCustom;
}

std::optional<SSoundPreset> SoundPresetNamed(std::string_view cliName) {
    for (const SSoundPreset& p : kSoundPresets) {
        if (cliName == p.cliName) {
            return p;
        }
    }
    return std::nullopt;
}
