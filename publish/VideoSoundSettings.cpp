/*
 * Maps the video export's sound choices onto a movie's soundtrack settings, and a soundtrack's
 * settings onto the PCM format of the video's audio stream. Names are found by their place in the
 * choice tables, indexes are clamped before use, and the rate index picks from kMovieRates.
 */
#include "publish/VideoSoundSettings.h"

#include <algorithm>

#include "sound/Resampler.h"

namespace {

// A linear search where the first matching entry wins; each const char* is compared with the
// string_view by its characters.
template <size_t N>
std::optional<int32_t> PositionOf(const std::array<const char*, N>& names, std::string_view name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? std::nullopt : std::optional<int32_t>(int32_t(it - names.begin()));
}

}  // namespace

std::optional<int32_t> VideoSoundRateNamed(std::string_view name) {
    return PositionOf(kVideoSoundRates, name);
}

std::optional<int32_t> VideoSoundQualityNamed(std::string_view name) {
    return PositionOf(kVideoSoundQualities, name);
}

void ApplyVideoSoundSettings(const SVideoSoundSettings& video, CPublishSettings& settings) {
    settings.m_bVideoExport = true;
    SMovieSoundSettings& sound = settings.m_sound;
    // ADPCM, the first of the compressions: the video's soundtrack is made from the movie's.
    sound.nCompression = 1;
    sound.nRateIndex = std::clamp(video.nRateIndex, 0, int32_t(kVideoSoundRates.size()) - 1);
    sound.bStereo = video.bStereo;
    // Quality 0..3 becomes 2..5 ADPCM bits; for example "Normal" (2) gives 4 bits.
    sound.nAdpcmBits = 2 + std::clamp(video.nQuality, 0, int32_t(kVideoSoundQualities.size()) - 1);
    sound.nVolume = std::clamp(video.nVolume, 0, 30);
}

SVideoAudioFormat VideoAudioFormat(const SMovieSoundSettings& sound) {
    // The index is clamped to 0..3 again here, so settings that did not pass through
    // ApplyVideoSoundSettings still read a rate; stereo gives 2 channels, and b16Bit gives 16
    // bits, else 8.
    return {kMovieRates[std::clamp(sound.nRateIndex, 0, 3)], sound.bStereo ? 2 : 1,
            sound.b16Bit ? 16 : 8};
}
