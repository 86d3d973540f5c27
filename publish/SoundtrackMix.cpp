/*
 * Keeps interleaved sample values in a growing buffer: Write overwrites, Mix adds through
 * SaturatingMix, and both drop frames before zero and pad gaps with silence. After Narrow8Bit the
 * values are centred 8-bit, and MixBackground must then be given 8 bits. MixBackground runs once
 * over the finished track and scales the background by a ducking gain and a fade factor.
 */
#include "publish/SoundtrackMix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Rounds down to the frame already playing: 100 ms at 11025 Hz is 1102.5, which gives 1102.
int64_t CSoundtrackBuffer::FrameAt(double ms) const {
    return int64_t(std::floor(ms * m_nRate / 1000.0));
}

void CSoundtrackBuffer::Write(int64_t at, std::span<const int16_t> samples) {
    if (at < 0) {
        const size_t skip = std::min(samples.size(), size_t(-at) * size_t(m_nChannels));
        samples = samples.subspan(skip);
        at = 0;
    }
    const size_t first = size_t(at) * size_t(m_nChannels);
    if (m_samples.size() < first + samples.size()) {
        m_samples.resize(first + samples.size(), 0);
    }
    std::copy(samples.begin(), samples.end(), m_samples.begin() + std::ptrdiff_t(first));
}

void CSoundtrackBuffer::Mix(int64_t at, std::span<const int16_t> samples) {
    if (at < 0) {
        const size_t skip = std::min(samples.size(), size_t(-at) * size_t(m_nChannels));
        samples = samples.subspan(skip);
        at = 0;
    }
    const size_t first = size_t(at) * size_t(m_nChannels);
    if (m_samples.size() < first + samples.size()) {
        m_samples.resize(first + samples.size(), 0);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        m_samples[first + i] = SaturatingMix(m_samples[first + i], samples[i], m_nBits);
    }
}

void CSoundtrackBuffer::Narrow8Bit() {
    if (m_nBits == 8) {
        return;
    }
    for (int16_t& s : m_samples) {
        // The arithmetic shift keeps the sign: 32767 becomes 127 and -32768 becomes -128.
        s = int16_t(s >> 8);
    }
    m_nBits = 8;
}

void CSoundtrackBuffer::Resize(int64_t frames) {
    m_samples.resize(size_t(std::max<int64_t>(0, frames)) * size_t(m_nChannels), 0);
}

int16_t SaturatingMix(int32_t track, int32_t added, int nBits) {
    const int32_t sum = track + added;
    const int32_t top = nBits == 8 ? 127 : 32767;
    if (sum >= -top - 1 && sum <= top) {
        return int16_t(sum);
    }
    // The result is the louder input, not the limit: 100 plus 50 in 8 bits is 150, past 127, so
    // 100 is returned.
    return int16_t(std::abs(added) > std::abs(track) ? added : track);
}

void MixBackground(std::vector<int16_t>& track, std::span<const int16_t> background, int nRate,
                   int nChannels, int nBits, int64_t t0Ms,
                   std::span<const SBackgroundLevel> levels) {
    constexpr size_t kBlock = 4096;
    const int32_t threshold = nBits == 8 ? kAudibleLevel8 : kAudibleLevel;
    // A mixed value of this magnitude or more is past the sample size.
    const int32_t limit = nBits == 8 ? 128 : 32768;
    const int64_t s = int64_t(nRate) * nChannels;  // sample values per second
    const size_t count = track.size();
    const auto audible = [&](size_t i) {
        return i < count && std::abs(int32_t(track[i])) >= threshold;
    };
    // g is the ducking gain, kept between the floor v and 1; o is the fade factor; k counts sample
    // values through a fade, which is active while k is at most 2.5 s of values.
    double g = 0;
    double v = kBackgroundStartLevel / 32767.0;
    double o = 1;
    // This places the first mixed value partway into a fade-in: o opens near 0.75 and reaches 1
    // half a second later.
    int64_t k = 2 * s + 1;
    size_t next = 0;  // the first list entry not yet taken
    const double step = 1.0 / nRate;
    // The ducking looks ahead into values that this pass has not changed yet, so the reads
    // ahead see the soundtrack as it was written.
    for (size_t blockStart = 0; blockStart < count; blockStart += kBlock) {
        const bool lastBlock = count - blockStart < kBlock;
        const size_t blockEnd = std::min(count, blockStart + kBlock);
        for (size_t i = blockStart; i < blockEnd; ++i) {
            const int64_t ms = int64_t(i / size_t(nChannels)) * 1000 / nRate;
            if (ms < t0Ms) {
                continue;
            }
            while (next < levels.size() && levels[next].nTimeMs <= ms) {
                const SBackgroundLevel& entry = levels[next++];
                if (entry.nLevel == kBackgroundFade) {
                    // A fade entry restarts k at -2.5 s of values: o falls from 1 to 0 over 2 s,
                    // stays 0 for 1 s, then rises back to 1 over 2 s. An entry with a negative
                    // time is advanced by that many milliseconds.
                    k = -(5 * s) / 2;
                    if (entry.nTimeMs < 0) {
                        k += s * -entry.nTimeMs / 1000;
                    }
                } else {
                    v = entry.nLevel / 32767.0;
                    g = 0;
                }
            }
            // g moves by one nRate-th per value: down when the track is audible a second ahead,
            // and up only when now and two and three seconds ahead are all quiet. So the
            // background ducks before a sound and comes back after a pause.
            if (audible(i + size_t(s)) || lastBlock) {
                g -= step;
            } else if (!audible(i) && !audible(i + 2 * size_t(s)) && !audible(i + 3 * size_t(s))) {
                g += step;
            }
            g = std::clamp(g, std::min(v, 1.0), 1.0);
            const int64_t half = s / 2;
            if (k <= 5 * half) {
                if (k > -half && k < half) {
                    o = 0;
                } else if (k <= 0) {
                    o = std::min(o, double(std::llabs(k + half)) / double(2 * s));
                } else {
                    o = double(std::llabs(k - half)) / double(2 * s);
                }
                ++k;
            }
            const int32_t bg = i < background.size() ? background[i] : 0;
            const int32_t mixed = int32_t(std::trunc(g * o * bg)) + track[i];
            if (std::abs(mixed) < limit) {
                track[i] = int16_t(mixed);
            } else {
                track[i] = int16_t(std::abs(bg) > std::abs(int32_t(track[i])) ? bg : track[i]);
            }
        }
    }
}
