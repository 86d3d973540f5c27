/*
 * Runs the per-sample processing of a sound block. ApplySoundProfile first corrects offset and
 * gain, mixes with the cleaned copy and clamps to 16 bits. It then runs a noise gate whose level
 * and hold live in the caller's SNoiseGate, so they carry across blocks. The automatic gain
 * measures each block's peak and moves the caller's gain state towards the largest factor that
 * keeps that peak under a ceiling. It then scales the block by that factor.
 */
#include "sound/SoundProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

// The centre value 128 becomes 0, 0 gives -32768 and 255 gives 32512.
int16_t WidenSample8(uint8_t b) {
    return static_cast<int16_t>((b - 128) * 256);
}

void ApplySoundProfile(std::span<int16_t> samples, std::span<const int16_t> lookahead, int nRate,
                       int nChannels, const SSoundProfile& profile, bool bHasCleaned,
                       std::span<const int16_t> cleaned, SNoiseGate& gate) {
    const int32_t nBlend = bHasCleaned ? profile.nBlend : 1024;
    const bool bAdjust = bHasCleaned && (profile.nZeroOffset != 0 || profile.fGain != 1.0f);
    for (size_t i = 0; i < samples.size(); ++i) {
        int64_t s = samples[i];
        if (bAdjust) {
            // Rounds by adding 0.5 and truncating. Sample 100 with offset 4 and gain 1.5 gives 96
            // × 1.5 + 0.5 = 144.5, so 144.
            s = static_cast<int64_t>(
                std::trunc(static_cast<double>(s - profile.nZeroOffset) * profile.fGain + 0.5));
        }
        if (nBlend != 1024) {
            const int64_t c = i < cleaned.size() ? cleaned[i] : s;
            // nBlend, out of 1024, weights the unprocessed sample. Blend 256 with cleaned 1000 and
            // unprocessed 2000 gives 750 + 500 = 1250.
            s = c * (1024 - nBlend) / 1024 + nBlend * s / 1024;
        }
        samples[i] = Clamp16(s);
    }
    if (profile.nSilence <= 0) {
        return;
    }
    // The gate counts in samples. At 11025 Hz a loud sample holds the gate open for nFull = 2205
    // samples. It also looks nAhead = 1102 frames ahead (2204 samples in stereo), so it opens
    // before a loud passage arrives.
    const int32_t nFull = std::max(1, nRate / 5);
    const size_t nAhead = static_cast<size_t>(nRate / 10) * static_cast<size_t>(nChannels);
    const auto ahead = [&](size_t i) -> int32_t {
        const size_t j = i + nAhead;
        if (j < samples.size()) {
            return samples[j];
        }
        const size_t k = j - samples.size();
        return k < lookahead.size() ? lookahead[k] : 0;
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int32_t{samples[i]}) >= profile.nSilence ||
            std::abs(ahead(i)) >= profile.nSilence) {
            gate.nHold = nFull;
        }
        if (gate.nHold > 0) {
            // The level rises 10 per sample while held and falls 1 per sample otherwise. At nFull
            // 2205 the gate opens fully in 221 samples and closes in 2205. Each output sample is
            // the input scaled by nLevel / nFull.
            gate.nLevel = std::min(nFull, gate.nLevel + 10);
            --gate.nHold;
        } else {
            gate.nLevel = std::max(0, gate.nLevel - 1);
        }
        samples[i] = static_cast<int16_t>(gate.nLevel * samples[i] / nFull);
    }
}

namespace {

// Finds the block's limit and moves the gain towards it.
template <typename Sample>
void UpdateAutoGain(std::span<const Sample> block, float& fGain, float fFade, float fLimit,
                    float fCeiling, float fRise, int (*value)(Sample)) {
    for (const Sample raw : block) {
        int v = value(raw);
        // Dividing by the fade measures the level the sample would have without it, so a fade-out
        // does not push the gain up. A fade of 0 or below is not divided by.
        if (fFade != 1.0f && fFade > 0.0f) {
            v = static_cast<int>(v / fFade);
        }
        const int a = std::abs(v);
        // The limit is the smallest ceiling / |v| over the block, starting from the given maximum.
        // Zero samples never lower it.
        if (a > 0 && fCeiling / static_cast<float>(a) < fLimit) {
            fLimit = fCeiling / static_cast<float>(a);
        }
    }
    // A louder block cuts the gain at once, while a quieter one lets it rise by a fraction of the
    // gap. Starting at 10, a silent 16-bit block (limit 80) gives 10 + 70 × 0.002 = 10.14.
    if (fLimit < fGain) {
        fGain = fLimit;
    } else {
        fGain += (fLimit - fGain) * fRise;
    }
}

}  // namespace

void ApplyAutoGain16(std::span<int16_t> block, float& fGain, float fFade) {
    // For 16-bit the gain is capped at 80 and the peak is kept at 32512 or below. A peak of 16256
    // limits the gain to 2.0.
    UpdateAutoGain<int16_t>(block, fGain, fFade, 80.0f, 32512.0f, 0.002f,
                            [](int16_t s) { return int{s}; });
    for (int16_t& s : block) {
        s = Clamp16(static_cast<int64_t>(std::trunc(s * fGain)));
    }
}

void ApplyAutoGain8(std::span<uint8_t> block, float& fGain, float fFade) {
    UpdateAutoGain<uint8_t>(block, fGain, fFade, 25.0f, 127.0f, 0.01f,
                            [](uint8_t b) { return b - 128; });
    for (uint8_t& b : block) {
        const auto v = static_cast<int64_t>(std::trunc((b - 128) * fGain + 128));
        b = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }
}
