#include "publish/SoundtrackMix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
        m_samples[first + i] = SaturatingMix(m_samples[first + i], samples[i]);
    }
}

void CSoundtrackBuffer::Resize(int64_t frames) {
    m_samples.resize(size_t(std::max<int64_t>(0, frames)) * size_t(m_nChannels), 0);
}

int16_t SaturatingMix(int32_t track, int32_t added) {
    const int32_t sum = track + added;
    if (sum >= -32768 && sum <= 32767) {
        return int16_t(sum);
    }
    return int16_t(std::abs(added) > std::abs(track) ? added : track);
}

void MixBackground(std::vector<int16_t>& track, std::span<const int16_t> background, int nRate,
                   int nChannels, int64_t t0Ms, std::span<const SBackgroundLevel> levels) {
    constexpr size_t kBlock = 4096;
    const int64_t s = int64_t(nRate) * nChannels;  // sample values per second
    const size_t count = track.size();
    const auto audible = [&](size_t i) {
        return i < count && std::abs(int32_t(track[i])) >= kAudibleLevel;
    };
    double g = 0;
    double v = kBackgroundStartLevel / 32767.0;
    double o = 1;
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
                    k = -(5 * s) / 2;
                    if (entry.nTimeMs < 0) {
                        k += s * -entry.nTimeMs / 1000;
                    }
                } else {
                    v = entry.nLevel / 32767.0;
                    g = 0;
                }
            }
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
            if (mixed >= -32767 && mixed <= 32767) {
                track[i] = int16_t(mixed);
            } else {
                track[i] = int16_t(std::abs(bg) > std::abs(int32_t(track[i])) ? bg : track[i]);
            }
        }
    }
}
