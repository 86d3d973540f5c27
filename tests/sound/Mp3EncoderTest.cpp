// MP3 encoding through the built encoder plug-in: the configuration the movie's settings give,
// and files that FFmpeg reads back in the rate and channels asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "sound/Mp3Encoder.h"
#include "sound/SoundPath.h"
#include "sound/WavFile.h"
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

constexpr int kRate = 22050;

void WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    CWavWriter writer;
    ASSERT_TRUE(writer.Open(path, SWavFormat::Pcm(kRate, 1, 16)));
    ASSERT_TRUE(
        writer.Write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2}));
    ASSERT_TRUE(writer.Finish());
}

// Appends `seconds` of a tone.
void AddTone(std::vector<int16_t>& s, double seconds, double pitch, double amplitude) {
    const size_t first = s.size();
    for (size_t i = 0; i < size_t(seconds * kRate); ++i) {
        s.push_back(int16_t(amplitude *
                            std::sin(2 * std::numbers::pi * pitch * double(first + i) / kRate)));
    }
}

// The amplitude of the `pitch` component between two times of mono samples (Goertzel).
double ToneLevel(const std::vector<int16_t>& s, double from, double to, double pitch) {
    const auto first = size_t(from * kRate);
    const size_t last = std::min(s.size(), size_t(to * kRate));
    const double c = 2 * std::cos(2 * std::numbers::pi * pitch / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < last; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return last > first ? 2 * std::sqrt(std::max(power, 0.0)) / double(last - first) : 0;
}

class Mp3FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is missing";
        }
        std::string why;
        m_pApi = BindMp3Plugin(QUILLO_MP3_PLUGIN_DIR, why);
        ASSERT_NE(m_pApi, nullptr) << why;
        // A quiet 300 Hz hum for a second, a loud 1000 Hz tone for a second, the hum again.
        std::vector<int16_t> voice;
        AddTone(voice, 1.0, 300, 400);
        AddTone(voice, 1.0, 1000, 10000);
        AddTone(voice, 1.0, 300, 400);
        WriteWav(m_voice, voice);
    }

    std::optional<SMp3Made> Encode(const SMp3FileSettings& settings, const std::string& out,
                                   std::string& why,
                                   const std::vector<std::string>& compared = {}) {
        return CMp3Encoder(*m_pApi).EncodeMp3(m_voice, settings, out, Cache(), compared, why);
    }

    std::string Cache() const { return m_Dir.Path().string() + "/"; }

    CTempDir m_Dir;
    const SMp3EncoderApi* m_pApi = nullptr;
    const std::string m_voice = m_Dir.File("voice #1.wav");
};

// The part asked for, at the movie's rate; the noise gate opens 100 ms before loud sound; the
// profile blends in the cleaned copy.
TEST_F(Mp3FileTest, ASoundFileIsEncodedFromItsPartWithItsProfile) {
    std::vector<int16_t> cleaned;
    AddTone(cleaned, 3.0, 2000, 10000);
    WriteWav(CleanedCopyName(m_voice), cleaned);
    // From 0.5 s to 1.5 s of the sound: the hum until 0.5 s, then the tone.
    SMp3FileSettings part;
    part.mp3.nRateIndex = 2;
    part.mp3.nQuality = 3;
    part.nStartMs = 500;
    part.nLengthMs = 1000;
    SMp3FileSettings gated = part;
    gated.profile.nSilence = 1000;
    SMp3FileSettings blended = part;
    blended.profile.nBlend = 0;  // the cleaned copy alone
    const struct {
        const char* what;
        const SMp3FileSettings& settings;
        bool humEarly, humLate, tone, cleanedTone;
    } cases[] = {
        {"part", part, true, true, true, false},
        {"gated", gated, false, true, true, false},
        {"blended", blended, false, false, false, true},
    };
    for (const auto& c : cases) {
        const std::string out = m_Dir.File(std::string(c.what) + " #.mp3");
        std::string why;
        const auto made = Encode(c.settings, out, why);
        ASSERT_TRUE(made) << c.what << ": " << why;
        EXPECT_FALSE(made->bReused);
        EXPECT_EQ(made->nRate, 22050);
        EXPECT_EQ(made->nChannels, 1);
        int channels = 0;
        const std::vector<int16_t> s = Decode(out, channels);
        EXPECT_EQ(channels, 1);
        EXPECT_NEAR(double(s.size()) / kRate, 1.0, 0.08) << c.what;
        const auto near = [](bool there, double level, double full) {
            return there ? level > full * 0.6 : level < full * 0.15;
        };
        // The hum is gated away until the gate looks 100 ms ahead to the tone at 0.5 s.
        EXPECT_PRED3(near, c.humEarly, ToneLevel(s, 0.1, 0.3, 300), 400) << c.what;
        EXPECT_PRED3(near, c.humLate, ToneLevel(s, 0.42, 0.48, 300), 400) << c.what;
        EXPECT_PRED3(near, c.tone, ToneLevel(s, 0.6, 0.9, 1000), 10000) << c.what;
        EXPECT_PRED3(near, c.cleanedTone, ToneLevel(s, 0.6, 0.9, 2000), 10000) << c.what;
    }
}

// An MP3 not older than the sound, its cleaned copy and the files compared, made with the same
// settings, is kept; a failure leaves an existing file alone.
TEST_F(Mp3FileTest, AnUpToDateMp3IsKeptAndAFailureLeavesTheOldOne) {
    const std::string out = m_Dir.File("kept #2.mp3");
    const std::string other = m_Dir.File("other.txt");
    std::ofstream(other) << "x";
    const auto later = [](const std::string& path) {
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    };
    SMp3FileSettings settings;
    SMp3FileSettings louder;
    louder.mp3.nVolume = 16000;
    SMp3FileSettings clipped;
    clipped.nStartMs = 100;
    const struct {
        const char* what;
        std::function<void()> before;
        const SMp3FileSettings& settings;
        bool reused;
    } cases[] = {
        {"first", [] {}, settings, false},
        {"unchanged", [] {}, settings, true},
        {"volume", [] {}, louder, false},
        {"volume again", [] {}, louder, true},
        {"clip", [] {}, clipped, false},
        {"sound newer", [&] { later(m_voice); }, clipped, false},
        {"compared newer", [&] { later(other); }, clipped, false},
        {"nothing newer", [] {}, clipped, true},
    };
    for (const auto& c : cases) {
        c.before();
        std::string why;
        const auto made = Encode(c.settings, out, why, {other});
        ASSERT_TRUE(made) << c.what << ": " << why;
        EXPECT_EQ(made->bReused, c.reused) << c.what;
        // Touching a file an hour ahead makes it newer than what is made now; the file made
        // next is then dated after it, as a real run an hour later would be.
        if (!made->bReused) {
            later(out);
        }
    }
    std::ifstream kept(out, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(kept)), {});

    std::string why;
    const std::string damaged = m_Dir.File("damaged.wav");
    std::ofstream(damaged) << "RIFF and then nothing that a sound file holds";
    EXPECT_FALSE(CMp3Encoder(*m_pApi).EncodeMp3(damaged, settings, out, Cache(), {}, why));
    EXPECT_EQ(why.rfind("Unable to process audio file", 0), 0u) << why;
    EXPECT_FALSE(Encode(settings, m_voice, why));
    EXPECT_EQ(why.rfind("Unable to save audio to " + m_voice, 0), 0u) << why;
    EXPECT_FALSE(Encode(settings, m_Dir.File("no/such.mp3"), why));
    EXPECT_EQ(why, "Unable to save audio to " + m_Dir.File("no/such.mp3"));
    std::ifstream after(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
    // The sound file is still a sound file.
    EXPECT_TRUE(ReadWavInfoFromFile(m_voice).has_value());
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path())) {
        EXPECT_EQ(entry.path().string().find(".mp3."), std::string::npos) << entry.path();
    }
}

}  // namespace
