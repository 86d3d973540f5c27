/*
 * Analyses an 8- or 16-bit PCM WAV file for its narration profile: a zero offset, a normalising
 * gain and, when noise removal is asked for, a cleaned copy and a silence level. AnalyzeSound has
 * CAnalysis scan the interleaved samples with CRunScanner for quiet runs, raising the threshold
 * while no run spans a whole block, then scans each channel for its own runs. CleanChannel learns
 * a CSpectralCleaner noise profile from each run and cleans overlapping 2048-sample blocks into
 * the copy through CPcmFile. The copy is then rescaled, and QuietLevel sets the silence level from
 * the cleaned runs.
 */
#include "sound/NoiseReducer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <vector>

#include "sound/Fft.h"
#include "sound/WavFile.h"

namespace {

// A block is one 2048-point FFT (2^11), and its 1024 lower bins carry the gains. The ring holds
// two blocks, and blocks start every 256 samples, so each sample is covered by up to 8 blocks.
constexpr size_t kBlock = 2048;
constexpr size_t kBins = kBlock / 2;
constexpr size_t kRing = 2 * kBlock;
constexpr size_t kHop = 256;
constexpr int kFftLog2 = 11;
constexpr size_t kScanFrames = 16384;
// Bins 7 to 15 hold mains hum and rumble, which the cleaner always removes.
constexpr size_t kHumFirst = 7;
// A bin spans rate / 2048 Hz: at 11025 Hz bins 7 to 15 cover about 38 to 81 Hz, and at 44100 Hz
// about 151 to 323 Hz.
constexpr size_t kHumLast = 15;

// The samples of a PCM WAV file as signed integers: 16-bit as stored, 8-bit as byte - 128.
class CPcmFile {
public:
    ~CPcmFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    bool Open(const std::string& path, bool bWrite, const SWavInfo& info) {
        m_fd = ::open(path.c_str(), (bWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        m_info = info;
        m_nFrameBytes = info.format.BytesPerFrame();
        return m_fd >= 0 && m_nFrameBytes > 0;
    }

    int Channels() const { return m_info.format.nChannels; }
    bool Is16() const { return m_info.format.nBitsPerSample == 16; }
    uint64_t Frames() const { return m_info.nDataBytes / m_nFrameBytes; }

    // Reads up to `count` frames from frame `first` into `out`, interleaved; returns the frames
    // read (fewer at the end of the data or on a read error).
    size_t Read(uint64_t first, size_t count, std::vector<int>& out) {
        // The count is cut to the frames left, so a start past the end reads nothing; a short or
        // failed pread yields only the whole frames it got.
        count =
            static_cast<size_t>(std::min<uint64_t>(count, Frames() - std::min(first, Frames())));
        m_bytes.resize(count * m_nFrameBytes);
        const ssize_t got = ::pread(m_fd, m_bytes.data(), m_bytes.size(),
                                    static_cast<off_t>(m_info.nDataOffset + first * m_nFrameBytes));
        const size_t frames = got > 0 ? static_cast<size_t>(got) / m_nFrameBytes : 0;
        const size_t samples = frames * static_cast<size_t>(Channels());
        out.resize(samples);
        for (size_t i = 0; i < samples; ++i) {
            // 16-bit samples are signed little-endian; 8-bit ones are unsigned and centred by
            // subtracting 128. m_bytes keeps the raw bytes for WriteChannel.
            out[i] = Is16() ? static_cast<int16_t>(m_bytes[2 * i] | (m_bytes[2 * i + 1] << 8))
                            : m_bytes[i] - 128;
        }
        return frames;
    }

    // Replaces one channel's samples of the frames from `first` by `values`.
    bool WriteChannel(uint64_t first, int channel, std::span<const int> values) {
        // The frames are read first so that the other channels' samples, still in m_bytes, are
        // written back unchanged; values past the end of the data are ignored.
        std::vector<int> frames;
        const size_t n = Read(first, values.size(), frames);
        for (size_t i = 0; i < n; ++i) {
            frames[i * static_cast<size_t>(Channels()) + static_cast<size_t>(channel)] = values[i];
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            if (Is16()) {
                // Out-of-range values are clamped, not wrapped: an 8-bit value of 140 becomes byte
                // 255, and a 16-bit 40000 becomes 32767.
                const auto v = static_cast<uint16_t>(std::clamp(frames[i], -32768, 32767));
                m_bytes[2 * i] = static_cast<uint8_t>(v & 0xff);
                m_bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
            } else {
                m_bytes[i] = static_cast<uint8_t>(std::clamp(frames[i] + 128, 0, 255));
            }
        }
        const size_t bytes = n * m_nFrameBytes;
        return ::pwrite(m_fd, m_bytes.data(), bytes,
                        static_cast<off_t>(m_info.nDataOffset + first * m_nFrameBytes)) ==
               static_cast<ssize_t>(bytes);
    }

private:
    int m_fd = -1;
    SWavInfo m_info;
    uint32_t m_nFrameBytes = 0;
    std::vector<uint8_t> m_bytes;
};

struct SQuietRun {
    int64_t nStart = 0;
    int64_t nLength = 0;
};

// Finds quiet runs in a stream of samples: maximal stretches whose largest minus smallest value
// stays at or below the threshold. The sample that breaks a run belongs to none.
class CRunScanner {
public:
    explicit CRunScanner(int nThreshold) : m_nThreshold(nThreshold) {}

    // Returns the run that this sample ended, if any.
    std::optional<SQuietRun> Add(int64_t index, int s) {
        // The totals count every sample, inside runs or not.
        m_nSum += s;
        ++m_nCount;
        m_nMax = std::max<int64_t>(m_nMax, s);
        m_nMin = std::min<int64_t>(m_nMin, s);
        // With no open run this sample starts one. The sample that broke a run leaves none open,
        // so the sample after it starts the new run.
        if (!m_bInRun) {
            m_bInRun = true;
            m_nRunStart = index;
            m_nRunMax = m_nRunMin = s;
            return std::nullopt;
        }
        m_nRunMax = std::max(m_nRunMax, s);
        m_nRunMin = std::min(m_nRunMin, s);
        if (m_nRunMax - m_nRunMin <= m_nThreshold) {
            return std::nullopt;
        }
        // With threshold 50, samples 0, 10, 30, 70 at indexes 0 ... 3 end the run at 70: the run
        // is {0, 3}, and index 4 starts the next.
        m_bInRun = false;
        return SQuietRun{m_nRunStart, index - m_nRunStart};
    }
    // The run still open when the samples end at `end`.
    std::optional<SQuietRun> Finish(int64_t end) const {
        if (!m_bInRun) {
            return std::nullopt;
        }
        return SQuietRun{m_nRunStart, end - m_nRunStart};
    }

    int64_t Count() const { return m_nCount; }
    int32_t ZeroOffset() const {
        // The mean of all samples, truncated toward zero; it is the DC offset that is later
        // subtracted.
        return m_nCount == 0 ? 0 : static_cast<int32_t>(m_nSum / m_nCount);
    }
    int64_t Peak() const {
        if (m_nCount == 0) {
            return 0;
        }
        const int64_t m = ZeroOffset();
        // The larger distance of either extreme from the mean: max 1000, min -600 and mean 100
        // give 900.
        return std::max(std::abs(m_nMax - m), std::abs(m_nMin - m));
    }
    // Continues the totals of `other` (another channel of the same pass).
    void AddTotals(const CRunScanner& other) {
        // Only the totals are merged; the run state of `other` is not taken.
        m_nSum += other.m_nSum;
        m_nCount += other.m_nCount;
        m_nMax = std::max(m_nMax, other.m_nMax);
        m_nMin = std::min(m_nMin, other.m_nMin);
    }

private:
    int m_nThreshold;
    bool m_bInRun = false;
    int64_t m_nRunStart = 0;
    int m_nRunMax = 0;
    int m_nRunMin = 0;
    int64_t m_nSum = 0;
    int64_t m_nCount = 0;
    int64_t m_nMax = std::numeric_limits<int>::min();
    int64_t m_nMin = std::numeric_limits<int>::max();
};

// The gain that brings a peak of `peak` to `pct` % of full scale; 1.0 for silence.
float NormalisingGain(int pct, int64_t peak, bool b16) {
    if (peak <= 0) {
        return 1.0f;
    }
    const double full = b16 ? 32767.0 : 128.0;
    // This reduces to pct / 100 * full / peak: 90 % with a 16-bit peak of 16000 gives 0.9 * 32767
    // / 16000, about 1.84.
    return static_cast<float>(pct * 0.01 * (full / (2.0 * static_cast<double>(peak))) * 2.0);
}

// The spectral cleaner of one channel: the noise profile learnt from a quiet run and the
// cleaning of 2048-sample blocks against it, overlapped with a hop of 256.
class CSpectralCleaner {
public:
    explicit CSpectralCleaner(float fLevel)
        : m_fft(kFftLog2), m_window(CFft::Hanning(kBlock)), m_fLevel(fLevel) {}

    // Called once per block of a quiet run. Bins of zero power give a non-finite log and are
    // skipped, so each bin averages only the blocks where it had energy.
    void BuildNoiseProfile(std::span<const float> block) {
        Spectrum(block);
        for (size_t b = 0; b < kBins; ++b) {
            const float l = std::log(std::norm(m_spectrum[b]));
            if (std::isfinite(l)) {
                m_sum[b] += l;
                ++m_count[b];
            }
        }
    }
    void StartProfile() {
        m_sum.fill(0.0);
        m_count.fill(0);
    }
    void EndProfile() {
        for (size_t b = 0; b < kBins; ++b) {
            // A bin never seen with energy gets an infinite profile, which CleanBlock treats as
            // unknown and passes with gain 1.
            m_profile[b] = m_count[b] > 0 ? static_cast<float>(m_sum[b] / m_count[b])
                                          : std::numeric_limits<float>::infinity();
        }
    }

    // Cleans `block` into `out`, windowed; returns the mean of the bin gains.
    float CleanBlock(std::span<const float> block, std::span<float> out) {
        Spectrum(block);
        std::array<float, kBins> power{};
        float minN = 9999999.0f;
        // minN and minL are the lowest profile and block levels over the bins where both are
        // finite. The r below compares how far a bin's noise stands above the quietest noise with
        // how far its power stands above the quietest power.
        float minL = 9999999.0f;
        for (size_t b = 0; b < kBins; ++b) {
            power[b] = std::log(std::norm(m_spectrum[b]));
            if (std::isfinite(power[b]) && std::isfinite(m_profile[b])) {
                minN = std::min(minN, m_profile[b]);
                minL = std::min(minL, power[b]);
            }
        }
        double gainSum = 0;
        for (size_t b = 0; b < kBins; ++b) {
            float gain = 1.0f;
            if (std::isfinite(power[b]) && std::isfinite(m_profile[b])) {
                const float excess = power[b] - m_profile[b];
                const float r = (m_profile[b] - minN) / (power[b] - minL + 1e-8f);
                const float limit = r * m_fLevel;
                // Above the limit the bin keeps 1 - r; at or below it, it keeps at most a tenth.
                // With level 4, profile - minN = 2 and power - minL = 8, r is 0.25 and the limit
                // 1, so an excess of 3 keeps 0.75 and an excess of 0.5 keeps 0.05. A bin at the
                // quietest noise has r = 0: it passes whole when above its noise and is muted
                // otherwise.
                if (excess > limit) {
                    gain = std::clamp(1.0f - r, 0.0f, 1.0f);
                } else {
                    gain = excess > 0 ? excess / (limit * 10.0f) : 0.0f;
                }
            }
            if (b >= kHumFirst && b <= kHumLast) {
                gain = 0.0f;
            }
            m_gains[b] = gain;
            gainSum += gain;
        }
        // Bin k of a real signal's spectrum is mirrored at 2048 - k; the middle bin has none.
        m_spectrum[0] *= m_gains[0];
        for (size_t k = 1; k < kBins; ++k) {
            m_spectrum[k] *= m_gains[k];
            m_spectrum[kBlock - k] *= m_gains[k];
        }
        // Bin 1024 has no gain of its own and takes bin 1023's.
        m_spectrum[kBins] *= m_gains[kBins - 1];
        m_fft.Inverse(m_spectrum);
        for (size_t i = 0; i < kBlock; ++i) {
            // Only the output is windowed, with the Hanning window, before the overlapping blocks
            // are averaged.
            out[i] = m_spectrum[i].real() * m_window[i];
        }
        return static_cast<float>(gainSum / kBins);
    }

private:
    void Spectrum(std::span<const float> block) {
        for (size_t i = 0; i < kBlock; ++i) {
            m_spectrum[i] = {block[i], 0.0f};
        }
        m_fft.Forward(m_spectrum);
    }

    CFft m_fft;
    std::vector<float> m_window;
    float m_fLevel;
    std::array<std::complex<float>, kBlock> m_spectrum{};
    std::array<double, kBins> m_sum{};
    std::array<int, kBins> m_count{};
    std::array<float, kBins> m_profile{};
    std::array<float, kBins> m_gains{};
};

class CAnalysis {
public:
    CAnalysis(CPcmFile& in, int nRate, const SAnalysisOptions& options,
              const AnalysisProgressFn& progress)
        : m_in(in), m_nRate(nRate), m_options(options), m_progress(progress) {}

    // The level search over the first seconds; returns the scanner with the totals.
    CRunScanner FirstPass(int nThreshold) {
        CRunScanner scan(nThreshold);
        m_longest = {};
        // The limit counts interleaved samples, not frames, so a stereo file is scanned over its
        // first 5.5 seconds and a mono one over 11.
        const int64_t limit = 11LL * m_nRate;
        std::vector<int> buf;
        int64_t index = 0;
        for (uint64_t frame = 0; index < limit; frame += kScanFrames) {
            if (m_in.Read(frame, kScanFrames, buf) == 0) {
                break;
            }
            for (size_t i = 0; i < buf.size() && index < limit; ++i, ++index) {
                if (auto run = scan.Add(index, buf[i])) {
                    Consider(*run);
                }
            }
        }
        if (auto run = scan.Finish(index)) {
            Consider(*run);
        }
        return scan;
    }

    // The quiet runs of each channel over the whole file, and the totals of all samples.
    CRunScanner SecondPass(int nThreshold) {
        CRunScanner totals(nThreshold);
        const int channels = m_in.Channels();
        m_runs.assign(static_cast<size_t>(channels), {});
        std::vector<int> buf;
        for (int ch = 0; ch < channels; ++ch) {
            CRunScanner scan(nThreshold);
            auto& runs = m_runs[static_cast<size_t>(ch)];
            int64_t index = 0;
            // Each channel rereads the whole file and picks out its own samples, so indexes here
            // are frames.
            for (uint64_t frame = 0;; frame += kScanFrames) {
                const size_t n = m_in.Read(frame, kScanFrames, buf);
                if (n == 0) {
                    break;
                }
                for (size_t i = 0; i < n; ++i, ++index) {
                    auto run = scan.Add(
                        index, buf[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)]);
                    // A run is kept when it lasts at least a fifth of a second (2205 frames at
                    // 11025 Hz) or is the first pass's longest run, so the run the threshold was
                    // raised for is not lost.
                    if (run && (run->nLength >= m_nRate / 5 || IsLongest(*run, ch))) {
                        runs.push_back(*run);
                    }
                }
            }
            if (auto run = scan.Finish(index)) {
                // A trailing run shorter than a block is dropped only when the channel already has
                // runs and it is not the longest, so a channel with no other run keeps it.
                const bool bDrop = run->nLength < static_cast<int64_t>(kBlock) &&
                                   !IsLongest(*run, ch) && !runs.empty();
                if (!bDrop) {
                    runs.push_back(*run);
                }
            }
            // The totals add up all channels, so the zero offset and peak come from every sample
            // of the file.
            totals.AddTotals(scan);
        }
        return totals;
    }

    // Cleans every channel that has a quiet run into `out`; returns false when cancelled or a
    // write failed.
    bool Clean(CPcmFile& out, int32_t nZeroOffset, float fGain, int32_t& nSilence, int& nLargest) {
        int64_t total = 0;
        int64_t estimates = 0;
        nLargest = 0;
        m_written.assign(static_cast<size_t>(m_in.Channels()), false);
        for (int ch = 0; ch < m_in.Channels(); ++ch) {
            if (!CleanChannel(out, ch, nZeroOffset, fGain, total, estimates, nLargest)) {
                return false;
            }
        }
        // The silence level is three quarters of the mean block estimate: 9000 over 3 estimates
        // gives 3000, then 2250. With no estimates it is 0.
        nSilence = static_cast<int32_t>((estimates > 0 ? total / estimates : total) * 3 / 4);
        return true;
    }

    // A level above the noise of the quiet runs as they sound when played with the profile
    // (the unprocessed sample less the zero offset, times the gain, blended a quarter with
    // three quarters of the cleaned one), in 16-bit units: above their loudest sample and above
    // five times their mean level, since the runs end just before the noise's peaks.
    int QuietLevel(CPcmFile& cleaned, int32_t nZeroOffset, float fGain) {
        const auto channels = static_cast<size_t>(m_in.Channels());
        // 8-bit samples are widened by 256, so the level is in 16-bit units as in the 16-bit case.
        const int widen = m_in.Is16() ? 1 : 256;
        std::vector<int> raw;
        std::vector<int> clean;
        int64_t peak = 0;
        double sumSquares = 0;
        int64_t count = 0;
        for (size_t ch = 0; ch < channels; ++ch) {
            if (!m_written[ch]) {
                continue;
            }
            for (const SQuietRun& run : m_runs[ch]) {
                for (int64_t at = run.nStart; at < run.nStart + run.nLength;
                     at += static_cast<int64_t>(kScanFrames)) {
                    const auto want = static_cast<size_t>(std::min<int64_t>(
                        static_cast<int64_t>(kScanFrames), run.nStart + run.nLength - at));
                    const size_t n = std::min(m_in.Read(static_cast<uint64_t>(at), want, raw),
                                              cleaned.Read(static_cast<uint64_t>(at), want, clean));
                    for (size_t i = 0; i < n; ++i) {
                        const int64_t s = static_cast<int64_t>(std::trunc(
                            static_cast<double>(raw[i * channels + ch] * widen - nZeroOffset) *
                                fGain +
                            0.5));
                        const int64_t c = int64_t{clean[i * channels + ch]} * widen;
                        // The blend is three quarters cleaned and a quarter unprocessed: cleaned
                        // 400 and unprocessed 800 give 300 + 200 = 500.
                        const int64_t blended = c * (1024 - 256) / 1024 + 256 * s / 1024;
                        peak = std::max<int64_t>(peak, std::abs(blended));
                        sumSquares += static_cast<double>(blended) * static_cast<double>(blended);
                        ++count;
                    }
                }
            }
        }
        const double rms = count > 0 ? std::sqrt(sumSquares / static_cast<double>(count)) : 0.0;
        // The level is capped at 16-bit full scale; with no quiet samples it is 1.
        return static_cast<int>(
            std::min<double>(std::max<double>(static_cast<double>(peak) + 1, 5.0 * rms), 32767));
    }

    // Multiplies the cleaned channels of `out` by `fGain`.
    bool Scale(CPcmFile& out, float fGain) {
        std::vector<int> buf;
        std::vector<int> channel;
        const auto channels = static_cast<size_t>(out.Channels());
        for (uint64_t frame = 0;; frame += kScanFrames) {
            const size_t n = out.Read(frame, kScanFrames, buf);
            if (n == 0) {
                return true;
            }
            for (size_t ch = 0; ch < channels; ++ch) {
                // Channels without quiet runs were copied untouched and are neither cleaned nor
                // scaled.
                if (!m_written[ch]) {
                    continue;
                }
                channel.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    channel[i] = static_cast<int>(
                        std::trunc(static_cast<float>(buf[i * channels + ch]) * fGain + 0.5f));
                }
                if (!out.WriteChannel(frame, static_cast<int>(ch), channel)) {
                    return false;
                }
            }
        }
    }

    // The first pass found a quiet stretch of a whole block.
    bool LongEnough() const { return m_longest.nLength >= static_cast<int64_t>(kBlock); }
    bool Cancelled() const { return m_bCancelled; }

private:
    void Consider(const SQuietRun& run) {
        if (run.nLength > m_longest.nLength) {
            m_longest = run;
        }
    }
    // The longest run of the first pass, which counted both channels as one stream.
    bool IsLongest(const SQuietRun& run, int ch) const {
        const int channels = m_in.Channels();
        // In a stereo file, the first pass's interleaved start 4001 is channel 1, frame 2000. A
        // run matches when it starts at that frame, whatever its length.
        return m_longest.nLength > 0 && m_longest.nStart % channels == ch &&
               m_longest.nStart / channels == run.nStart;
    }

    bool CleanChannel(CPcmFile& out, int ch, int32_t nZeroOffset, float fGain, int64_t& total,
                      int64_t& estimates, int& nLargest) {
        const auto& runs = m_runs[static_cast<size_t>(ch)];
        // A channel with no quiet run has no profile to clean against and stays as copied.
        if (runs.empty()) {
            return true;
        }
        m_written[static_cast<size_t>(ch)] = true;
        const auto channels = static_cast<size_t>(m_in.Channels());
        const int64_t frames = static_cast<int64_t>(m_in.Frames());
        // 16-bit full scale becomes about 1.0; 8-bit samples keep their small values.
        const float toFloat = 1.0f / 32768.0f;
        // Each sample loses the zero offset, takes the gain, is rounded to an integer and is
        // scaled by 1/32768.
        const auto convert = [&](int s) {
            return static_cast<float>(static_cast<int64_t>(
                       std::trunc(static_cast<double>(s - nZeroOffset) * fGain + 0.5))) *
                   toFloat;
        };
        CSpectralCleaner cleaner(m_options.fDetectionLevel);
        std::vector<int> buf;
        std::vector<float> block(kBlock);
        float runMax = -999999.0f;
        // Learns the profile from a run in blocks of 2048, zero-padding the last, and notes the
        // run's largest converted sample for the silence estimates.
        const auto learn = [&](const SQuietRun& run) {
            cleaner.StartProfile();
            runMax = -999999.0f;
            for (int64_t at = run.nStart; at < run.nStart + run.nLength;
                 at += static_cast<int64_t>(kBlock)) {
                const size_t want = static_cast<size_t>(
                    std::min<int64_t>(static_cast<int64_t>(kBlock), run.nStart + run.nLength - at));
                const size_t n = m_in.Read(static_cast<uint64_t>(at), want, buf);
                std::fill(block.begin(), block.end(), 0.0f);
                for (size_t i = 0; i < n; ++i) {
                    block[i] = convert(buf[i * channels + static_cast<size_t>(ch)]);
                    runMax = std::max(runMax, block[i]);
                }
                cleaner.BuildNoiseProfile(block);
                if (n < kBlock) {
                    break;
                }
            }
            cleaner.EndProfile();
        };

        std::vector<float> ring(kRing, 0.0f);
        std::vector<float> outSum(kRing, 0.0f);
        std::vector<float> inSum(kRing, 0.0f);
        std::vector<int> counts(kRing, 0);
        std::vector<float> cleaned(kBlock);
        std::vector<int> values;
        size_t runIndex = 0;
        learn(runs[0]);
        int64_t readPos = 0;
        int lastPct = -1;
        for (bool first = true;; first = false) {
            // Runs are in start order, so before each step the profile switches to the latest run
            // that starts at or before the read position.
            while (runIndex + 1 < runs.size() && readPos >= runs[runIndex + 1].nStart) {
                learn(runs[++runIndex]);
            }
            // The first step fills a whole block and each later one reads a hop of 256, so blocks
            // start at 0, 256, 512 and so on; reads past the end are padded with zeros.
            const size_t want = first ? kBlock : kHop;
            const size_t n = m_in.Read(static_cast<uint64_t>(readPos), want, buf);
            for (size_t i = 0; i < want; ++i) {
                ring[static_cast<size_t>(readPos + static_cast<int64_t>(i)) % kRing] =
                    i < n ? convert(buf[i * channels + static_cast<size_t>(ch)]) : 0.0f;
            }
            readPos += static_cast<int64_t>(want);
            const bool last = readPos >= frames;
            const int64_t blockStart = readPos - static_cast<int64_t>(kBlock);
            for (size_t i = 0; i < kBlock; ++i) {
                // The ring holds two blocks, so the 2048 samples ending at readPos are never
                // overwritten before they are cleaned.
                block[i] = ring[static_cast<size_t>(blockStart + static_cast<int64_t>(i)) % kRing];
            }
            const float meanGain = cleaner.CleanBlock(block, cleaned);
            const auto estimate = static_cast<int32_t>(
                static_cast<int64_t>(meanGain * 1.2f * runMax * 2147483648.0f) / 65536);
            if (estimate != 0 && (estimate & 0x8000) == 0) {
                total += estimate;
                ++estimates;
            }
            for (size_t i = 0; i < kBlock; ++i) {
                const size_t at = static_cast<size_t>(blockStart + static_cast<int64_t>(i)) % kRing;
                outSum[at] += cleaned[i];
                inSum[at] += block[i];
                counts[at] += 1;
            }
            // The first 256 samples of the block get no more contributions from later blocks, so
            // they are final; the last step flushes the whole block.
            const size_t outCount = last ? kBlock : kHop;
            values.clear();
            for (size_t i = 0; i < outCount; ++i) {
                const int64_t index = blockStart + static_cast<int64_t>(i);
                const size_t at = static_cast<size_t>(index) % kRing;
                if (index < frames) {
                    const float avg =
                        counts[at] > 0 ? outSum[at] / static_cast<float>(counts[at]) : 0.0f;
                    // The average of every cleaned block covering the sample is scaled back by
                    // 32768 to the sample's own units, which for 8-bit files are the small centred
                    // values.
                    const auto v = static_cast<int>(
                        static_cast<int64_t>(static_cast<double>(avg) * 2147483648.0) / 65536);
                    values.push_back(v);
                    nLargest = std::max(nLargest, std::abs(v));
                }
                outSum[at] = inSum[at] = 0.0f;
                counts[at] = 0;
            }
            if (!values.empty() &&
                !out.WriteChannel(static_cast<uint64_t>(blockStart), ch, values)) {
                return false;
            }
            const int64_t done = std::min(readPos, frames);
            int pct = frames > 0 ? static_cast<int>(done * 100 / frames) : 100;
            // A stereo file reports channel 0 as 0 ... 50 and channel 1 as 50 ... 100, so channel
            // 1 at 60 % shows 80.
            if (channels == 2) {
                pct = ch * 50 + pct / 2;
            }
            if (pct != lastPct) {
                lastPct = pct;
                if (m_progress && !m_progress(pct)) {
                    m_bCancelled = true;
                    return false;
                }
            }
            if (last) {
                return true;
            }
        }
    }

    CPcmFile& m_in;
    int m_nRate;
    const SAnalysisOptions& m_options;
    const AnalysisProgressFn& m_progress;
    SQuietRun m_longest;
    std::vector<std::vector<SQuietRun>> m_runs;
    std::vector<bool> m_written;
    bool m_bCancelled = false;
};

}  // namespace

std::optional<SAnalysisResult> AnalyzeSound(const std::string& file,
                                            const SAnalysisOptions& options,
                                            const std::string& cleanedFile,
                                            const AnalysisProgressFn& progress, std::string& why) {
    SAnalysisResult result;
    // With neither option there is nothing to measure, so the default result is returned without
    // reading the file.
    if (!options.bNormalize && !options.bRemoveNoise) {
        return result;
    }
    const auto info = ReadWavInfoFromFile(file);
    // Only direct PCM data of 8 or 16 bits at a non-zero rate is analysed.
    if (!info || !info->bHasFormat || !info->bHasData || !info->bDirect ||
        info->format.nFormatTag != kWaveFormatPcm ||
        (info->format.nBitsPerSample != 8 && info->format.nBitsPerSample != 16) ||
        info->format.nSamplesPerSec == 0) {
        why = file + " is not an 8- or 16-bit PCM WAV file";
        return std::nullopt;
    }
    CPcmFile in;
    if (!in.Open(file, false, *info)) {
        why = "cannot open " + file;
        return std::nullopt;
    }
    const bool b16 = in.Is16();
    const int nRate = static_cast<int>(info->format.nSamplesPerSec);
    CAnalysis analysis(in, nRate, options, progress);
    // The threshold climbs in steps of 50 for 16-bit files and 1 for 8-bit files, and each step
    // rescans the first seconds.
    const int step = b16 ? 50 : 1;
    int threshold = step;
    CRunScanner scan = analysis.FirstPass(threshold);
    if (options.bRemoveNoise) {
        // Raise the threshold until a stretch long enough to learn the noise from is quiet.
        while (scan.Count() > static_cast<int64_t>(kBlock) && !analysis.LongEnough()) {
            threshold += step;
            scan = analysis.FirstPass(threshold);
        }
        scan = analysis.SecondPass(threshold);
    }
    // Without noise removal the totals come from the first pass only, so the offset and gain
    // reflect just the first seconds.
    result.nZeroOffset = scan.ZeroOffset();
    result.fGain =
        options.bNormalize ? NormalisingGain(options.nMaxVolumePct, scan.Peak(), b16) : 1.0f;
    if (!options.bRemoveNoise || cleanedFile.empty()) {
        return result;
    }
    std::error_code ec;
    // The cleaned file starts as a copy, header included, so the same data offset applies and
    // uncleaned channels stay as they were.
    std::filesystem::copy_file(file, cleanedFile, std::filesystem::copy_options::overwrite_existing,
                               ec);
    CPcmFile out;
    if (ec || !out.Open(cleanedFile, true, *info)) {
        why = "cannot write " + cleanedFile;
        return std::nullopt;
    }
    int largest = 0;
    if (!analysis.Clean(out, result.nZeroOffset, result.fGain, result.nSilence, largest)) {
        why = analysis.Cancelled() ? "the analysis was cancelled" : "cannot write " + cleanedFile;
        return std::nullopt;
    }
    if (options.bNormalize) {
        // A second gain normalises the cleaned peak, and the silence level is scaled with it so it
        // stays in step with the samples.
        const float second = NormalisingGain(options.nMaxVolumePct, largest, b16);
        result.nSilence = static_cast<int32_t>(static_cast<float>(result.nSilence) * second);
        if (!analysis.Scale(out, second)) {
            why = "cannot write " + cleanedFile;
            return std::nullopt;
        }
    }
    // The gate must close on the noise it was learnt from.
    result.nSilence =
        std::max(result.nSilence, analysis.QuietLevel(out, result.nZeroOffset, result.fGain));
    return result;
}
