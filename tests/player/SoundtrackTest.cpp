// Published movies heard through the own player: the narration and frame sounds of the
// soundtrack as the movie streams them (held against FFmpeg's reading of the same stream and
// against the source), and click sounds starting with the frame that starts them, for the
// ADPCM and MP3 sound settings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>

#include "publish/ClickSoundData.h"
#include "sound/WavFile.h"
#include "tests/player/Hearing.h"
#include "tests/publish/SoundtrackFixture.h"

namespace {

constexpr int kRate = 22050;
constexpr int kFps = 10;
constexpr size_t kTickSamples = kHeardRate / kFps;

// The left side brought to 22050 Hz, the rate FFmpeg is asked for.
std::vector<int16_t> LeftAtStreamRate(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> out(stereo.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = int16_t((stereo[i * 4] + stereo[i * 4 + 2]) / 2);
    }
    return out;
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) {
        sum += double(s[i]) * s[i];
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// The best correlation of `b` shifted by up to `maxLag` samples either way against `a`, over
// `count` samples from `from`.
double BestCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from,
                       size_t count, int maxLag) {
    double best = -1;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = from; i < from + count; ++i) {
            const auto j = static_cast<std::ptrdiff_t>(i) + lag;
            if (i >= a.size() || j < 0 || size_t(j) >= b.size()) {
                continue;
            }
            ab += double(a[i]) * b[size_t(j)];
            aa += double(a[i]) * a[i];
            bb += double(b[size_t(j)]) * b[size_t(j)];
        }
        if (aa > 0 && bb > 0) {
            best = std::max(best, ab / std::sqrt(aa * bb));
        }
    }
    return best;
}

class PlayerSoundtrack : public CSoundtrackFixture {
protected:
    SPublished PublishClicking(const std::string& base, int compression) {
        return PublishWith(base, compression, [](CPublishSettings& s) { s.m_bClickSound = true; });
    }
};

// Tolerances: per second, the player's level is within 10% of FFmpeg's reading of the same
// stream; over the whole narration the two correlate by 0.98 or more (0.95 for MP3, whose
// decoders may start a frame apart), and the player's sound correlates with the source by 0.9
// or more.
TEST_F(PlayerSoundtrack, NarrationPlaysAsTheMovieStoresIt) {
    Record(12, 50);
    const std::vector<int16_t> input = Speech(kRate, 6.0, 0.7);
    const std::string narration = m_Dir.File("narration #1.wav");
    WriteMonoWav(narration, input, kRate);
    GiveNarration(narration, 12);
    for (const int compression : {1, 2}) {
        const std::string base = compression == 1 ? "adpcm" : "mp3";
        SCOPED_TRACE(base);
        const SPublished pub = PublishWith(base, compression);
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const SHeard heard = Hear(pub.movie);
        EXPECT_TRUE(heard.messages.empty()) << heard.messages.front();
        const std::vector<int16_t> player = LeftAtStreamRate(heard.stereo);
        const std::vector<int16_t> outside =
            ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate);
        ASSERT_GE(player.size(), size_t(5.5 * kRate));
        ASSERT_GE(outside.size(), size_t(5.0 * kRate));
        for (int second = 0; second < 5; ++second) {
            const size_t from = size_t(second) * kRate;
            const double ours = Rms(player, from, from + kRate);
            const double theirs = Rms(outside, from, from + kRate);
            EXPECT_NEAR(ours, theirs, 0.1 * theirs) << "second " << second;
        }
        const double withOutside =
            BestCorrelation(outside, player, kRate / 2, size_t(4.5 * kRate), 1200);
        const double withSource = BestCorrelation(input, player, kRate / 2, 5 * kRate, 1200);
        EXPECT_GE(withOutside, compression == 1 ? 0.98 : 0.95);
        EXPECT_GE(withSource, 0.9);
        std::cout << base << ": correlation with FFmpeg's reading " << withOutside
                  << ", with the source " << withSource << "\n";
    }
}

// A frame sound is heard from its frame on (2 s into the movie) and a click sound from the
// movie frame that starts it, at its first sample; the click is the program's own sound.
TEST_F(PlayerSoundtrack, FrameAndClickSoundsStartInTheirFrame) {
    Record(10, 50);
    const std::string tone = m_Dir.File("tone.wav");
    WriteMonoWav(tone, Tone(kRate, 0.3, 1000, 12000), kRate);
    GiveSound(Frame(4), tone);
    Frame(7).m_bClickDown = 1;
    for (const int compression : {1, 2}) {
        const std::string base = compression == 1 ? "adpcm clicks" : "mp3 clicks";
        SCOPED_TRACE(base);
        const SPublished pub = PublishClicking(base, compression);
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const SHeard heard = Hear(pub.movie);
        EXPECT_TRUE(heard.messages.empty()) << heard.messages.front();
        const std::vector<int16_t> player = LeftAtStreamRate(heard.stereo);
        // The frame sound: from 2.0 s (frame 5 of 0.5 s each) for its 0.3 s.
        size_t onset = 0;
        while (onset < player.size() && std::abs(player[onset]) < 3000) {
            ++onset;
        }
        EXPECT_NEAR(double(onset) / kRate, 2.0, 0.1);
        EXPECT_GT(Rms(player, size_t(2.05 * kRate), size_t(2.25 * kRate)), 7000);
        EXPECT_LT(Rms(player, size_t(2.45 * kRate), size_t(3.45 * kRate)), 100);

        // The click: the movie frame that starts it.
        const int clickFrame = heard.firstSoundStart;
        ASSERT_GE(clickFrame, 0);
        // Frame 7 of the recording starts at 3.5 s: its click lies in that movie frame.
        EXPECT_NEAR(clickFrame, 35, 1);
        const size_t at = size_t(clickFrame) * kTickSamples;
        EXPECT_EQ(heard.stereo[(at - 1) * 2], 0);
        std::vector<int16_t> clickHeard(heard.stereo.size() / 2 - at);
        for (size_t i = 0; i < clickHeard.size(); ++i) {
            clickHeard[i] = heard.stereo[(at + i) * 2];
        }
        // The source, brought to 44.1 kHz by repeating samples (enough for a correlation).
        const SClickSoundData& click = ClickSoundTable()[0];
        const std::optional<SWavInfo> info = ReadWavInfo(click.wav);
        ASSERT_TRUE(info && info->format.nBitsPerSample == 16);
        const uint32_t channels = info->format.nChannels;
        const uint32_t factor = kHeardRate / info->format.nSamplesPerSec;
        std::vector<int16_t> source;
        for (size_t i = info->nDataOffset; i + 2 * channels <= info->nDataOffset + info->nDataBytes;
             i += 2 * channels) {
            const auto v = int16_t(click.wav[i] | click.wav[i + 1] << 8);
            source.insert(source.end(), factor, v);
        }
        ASSERT_FALSE(source.empty());
        EXPECT_GE(BestCorrelation(source, clickHeard, 0, source.size(), 4), 0.9);
    }
}

}  // namespace
