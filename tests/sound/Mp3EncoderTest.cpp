// MP3 encoding through the built encoder plug-in: the configuration the movie's settings give,
// and files that FFmpeg reads back in the rate and channels asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "sound/Mp3Encoder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Mp3EncoderTest, TheConfigurationFollowsRateQualityAndChannels) {
    const struct {
        int rateIndex, quality;
        bool keepStereo;
        int channels;
        uint32_t rate, minKbps, maxKbps;
        int32_t mode;
    } cases[] = {
        {3, 3, false, 1, 44100, 32, 96, kBeModeMono},  // index 3 raised by 2: 96 kbit/s
        {2, 3, false, 1, 22050, 16, 48, kBeModeMono}, {1, 0, true, 2, 11025, 16, 16, kBeModeStereo},
        {0, 2, true, 1, 11025, 16, 32, kBeModeMono},   // no 5.5 kHz in MP3: 11 kHz
        {3, 3, false, 2, 44100, 32, 96, kBeModeMono},  // stereo not kept: mono
    };
    for (const auto& c : cases) {
        SMp3Settings settings;
        settings.nRateIndex = c.rateIndex;
        settings.nQuality = c.quality;
        settings.bStereo = c.keepStereo;
        const SBeConfig config = Mp3Config(settings, 48000, c.channels);
        EXPECT_EQ(config.dwConfig, kBeConfigLame);
        EXPECT_EQ(config.lhv1.dwStructVersion, 1u);
        EXPECT_EQ(config.lhv1.dwStructSize, 331u);
        EXPECT_EQ(config.lhv1.dwSampleRate, 48000u);
        EXPECT_EQ(config.lhv1.dwReSampleRate, c.rate);
        EXPECT_EQ(config.lhv1.dwBitrate, c.minKbps) << c.rateIndex << "/" << c.quality;
        EXPECT_EQ(config.lhv1.dwMaxBitrate, c.maxKbps) << c.rateIndex << "/" << c.quality;
        EXPECT_EQ(config.lhv1.nMode, c.mode);
        EXPECT_EQ(config.lhv1.bOriginal, 1);
        EXPECT_EQ(config.lhv1.bWriteVBRHeader, 1);
        EXPECT_EQ(config.lhv1.bEnableVBR, 1);
        EXPECT_EQ(config.lhv1.nVBRQuality, 0);
    }
}

// Decodes with FFmpeg to 16-bit samples in the file's own channels; `channels` gets their count.
std::vector<int16_t> Decode(const std::string& mp3, int& channels) {
    const std::string probe = mp3 + ".txt";
    const pid_t p =
        SpawnProgramTo({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0",
                        "-show_entries", "stream=channels,sample_rate", "-of", "csv=p=0", mp3},
                       {}, probe);
    EXPECT_EQ(WaitForExit(p, 30), 0);
    int rate = 0;
    char comma = 0;
    std::ifstream(probe) >> rate >> comma >> channels;
    const std::string raw = mp3 + ".raw";
    const pid_t d = SpawnProgramTo(
        {"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", mp3, "-f", "s16le", raw}, {}, raw + ".log");
    EXPECT_EQ(WaitForExit(d, 30), 0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

TEST(Mp3EncoderTest, AStereoSoundNotKeptStereoIsEncodedFromTheAveragedChannels) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is missing";
    }
    std::string why;
    const SMp3EncoderApi* api = BindMp3Plugin(QUILLO_MP3_PLUGIN_DIR, why);
    ASSERT_NE(api, nullptr) << why;
    CTempDir dir;
    // Left a loud tone, right silent: the mono file carries the tone at half its level.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 22050; ++i) {
        stereo.push_back(int16_t(16000 * std::sin(2 * std::numbers::pi * 440 * i / 22050.0)));
        stereo.push_back(0);
    }
    for (const bool keep : {false, true}) {
        SMp3Settings settings;
        settings.nRateIndex = 2;
        settings.nQuality = 3;
        settings.bStereo = keep;
        const std::string out = dir.File(keep ? "kept stereo.mp3" : "mono #1.mp3");
        CMp3Encoder encoder(*api);
        ASSERT_TRUE(encoder.EncodeSamples(stereo, 22050, 2, settings, out, why)) << why;
        int channels = 0;
        const std::vector<int16_t> decoded = Decode(out, channels);
        EXPECT_EQ(channels, keep ? 2 : 1);
        int peak = 0;
        for (size_t i = 0; i < decoded.size(); i += size_t(channels)) {
            peak = std::max(peak, std::abs(int(decoded[i])));
        }
        EXPECT_NEAR(peak, keep ? 16000 : 8000, 1600) << out;
    }
    EXPECT_FALSE(
        CMp3Encoder(*api).EncodeSamples(stereo, 22050, 2, {}, dir.File("no/such.mp3"), why));
    EXPECT_EQ(why, "Unable to save audio to " + dir.File("no/such.mp3"));
}

}  // namespace
