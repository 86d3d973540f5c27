// The soundtrack in movie time: sounds written at their place in 16-bit samples, and the
// background sound mixed under them, ducking while the soundtrack is audible and fading out and
// back in around the frames that wait for a click.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A point of the background volume list: from `nTimeMs` on the background's floor is `nLevel`
// (out of 32767), or with kBackgroundFade it fades out and back in.
struct SBackgroundLevel {
    int32_t nLevel = 0;
    int64_t nTimeMs = 0;
};
inline constexpr int32_t kBackgroundFade = -2;
// The level the walk starts with before any background sound sets one.
inline constexpr int32_t kBackgroundStartLevel = 1024;
// A value at or above this magnitude counts as audible when the mix decides on ducking.
inline constexpr int32_t kAudibleLevel = 51;

// Interleaved 16-bit samples at a fixed rate, grown as sounds are written further on.
class CSoundtrackBuffer {
public:
    CSoundtrackBuffer(int nRate, int nChannels) : m_nRate(nRate), m_nChannels(nChannels) {}

    int Rate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }
    // The sample frame that plays at `ms`.
    int64_t FrameAt(double ms) const;
    // Replaces what lies at the sample frame `at` with the samples (interleaved, whole frames).
    void Write(int64_t at, std::span<const int16_t> samples);
    // Adds the samples to what lies at `at`; a sum past 16 bits keeps the louder input.
    void Mix(int64_t at, std::span<const int16_t> samples);
    // Pads with silence or cuts to `frames` sample frames.
    void Resize(int64_t frames);
    bool Empty() const { return m_samples.empty(); }
    std::vector<int16_t>& Samples() { return m_samples; }
    const std::vector<int16_t>& Samples() const { return m_samples; }

private:
    int m_nRate;
    int m_nChannels;
    std::vector<int16_t> m_samples;
};

// Two samples added; when the sum leaves the 16-bit range the input of larger magnitude.
int16_t SaturatingMix(int32_t track, int32_t added);

// Mixes `background` into `track` (same rate and channels) from `t0Ms` on, following the volume
// list (in time order). Before t0 the track is left unchanged.
void MixBackground(std::vector<int16_t>& track, std::span<const int16_t> background, int nRate,
                   int nChannels, int64_t t0Ms, std::span<const SBackgroundLevel> levels);
