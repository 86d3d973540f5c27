// The sound choices of the video export's settings page, and what they make of a publish: the
// intermediate movie of a video export takes its soundtrack's rate, channels, quality and volume
// from them and is always ADPCM, whatever the movie's own soundtrack settings say.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "publish/PublishSettings.h"

// "Sample frequency:" of the video export, in the order of the movie rates.
inline constexpr std::array<const char*, 4> kVideoSoundRates = {"5.5 kHz", "11 kHz - voice",
                                                                "22 kHz", "44 kHz - CD quality"};
// "Quality:" of the video export, from the fewest ADPCM bits a sample (2) to the most (5).
inline constexpr std::array<const char*, 4> kVideoSoundQualities = {"Low", "Medium", "Normal",
                                                                    "High"};

struct SVideoSoundSettings {
    int32_t nRateIndex = 1;  // into kVideoSoundRates
    bool bStereo = false;    // "Mono" / "Stereo"
    int32_t nQuality = 2;    // into kVideoSoundQualities
    int32_t nVolume = 15;    // of click, key and speech sounds, 0 to 30
};

// The PCM format of the video's audio stream.
struct SVideoAudioFormat {
    int nRate = 0;  // 5500, 11025, 22050 or 44100 Hz
    int nChannels = 1;
    int nBits = 16;
};

// The position of a name of kVideoSoundRates or kVideoSoundQualities; nothing for another.
std::optional<int32_t> VideoSoundRateNamed(std::string_view name);
std::optional<int32_t> VideoSoundQualityNamed(std::string_view name);

// Turns `settings` into those of a video export's intermediate movie: video-export mode, and the
// video's sound choices over the soundtrack's (out-of-range choices are brought into range). The
// sample size stays the movie's.
void ApplyVideoSoundSettings(const SVideoSoundSettings& video, CPublishSettings& settings);

// The audio stream's format for a soundtrack made with `sound`.
SVideoAudioFormat VideoAudioFormat(const SMovieSoundSettings& sound);
