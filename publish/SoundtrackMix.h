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
// A value at or above this magnitude counts as audible when the mix decides on ducking: in
// 16-bit samples, and in centred 8-bit samples.
inline constexpr int32_t kAudibleLevel = 51;
inline constexpr int32_t kAudibleLevel8 = 6;

// Interleaved samples at a fixed rate, grown as sounds are written further on: 16-bit, or after
// Narrow8Bit centred 8-bit values (-128 ... 127).
class CSoundtrackBuffer {
public:
    CSoundtrackBuffer(int nRate, int nChannels) : m_nRate(nRate), m_nChannels(nChannels) {}

    int Rate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }
    // The sample frame that plays at `ms`.
    int64_t FrameAt(double ms) const;
    // Replaces what lies at the sample frame `at` with the samples (interleaved, whole frames).
    void Write(int64_t at, std::span<const int16_t> samples);
    // Adds the samples to what lies at `at`; a sum past the sample size keeps the louder input.
    void Mix(int64_t at, std::span<const int16_t> samples);
    // Keeps only the top 8 bits of every sample, as centred 8-bit values, and mixes in 8 bits
    // from then on.
    void Narrow8Bit();
    int Bits() const { return m_nBits; }
    // Pads with silence or cuts to `frames` sample frames.
    void Resize(int64_t frames);
    bool Empty() const { return m_samples.empty(); }
    std::vector<int16_t>& Samples() { return m_samples; }
    const std::vector<int16_t>& Samples() const { return m_samples; }

private:
    int m_nRate;
    int m_nChannels;
    int m_nBits = 16;
    std::vector<int16_t> m_samples;
};

// Two samples of `nBits` (16, or 8 centred) added; when the sum leaves that range the input of
// larger magnitude.
int16_t SaturatingMix(int32_t track, int32_t added, int nBits = 16);

// Mixes `background` into `track` (same rate, channels and sample size: 16, or 8 centred) from
// `t0Ms` on, following the volume list (in time order). Before t0 the track is left unchanged.
void MixBackground(std::vector<int16_t>& track, std::span<const int16_t> background, int nRate,
                   int nChannels, int nBits, int64_t t0Ms,
                   std::span<const SBackgroundLevel> levels);
