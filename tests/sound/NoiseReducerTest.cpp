// The analysis of a recorded narration on files made with sox: the cleaned copy, the profile's
// values and file, and the noise gate that the profile drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "sound/NoiseReducer.h"
#include "sound/RecordedSound.h"
#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"
#include "sound/WavFile.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kRate = 11025;

// 10 s of white noise at -40 dBFS with a 440 Hz tone at -6 dBFS from 3 s to 8 s.
std::string MakeSpeechInNoise(const CTempDir& dir) {
    const std::string noise = dir.File("noise.wav");
    const std::string tone = dir.File("tone.wav");
    const std::string mix = dir.File("take one #1.wav");
    const std::string fmt = " -r " + std::to_string(kRate) + " -c 1 -b 16 ";
    EXPECT_TRUE(RunShell("sox -R -n" + fmt + ShellQuote(noise) + " synth 10 whitenoise vol 0.01"));
    EXPECT_TRUE(
        RunShell("sox -R -n" + fmt + ShellQuote(tone) + " synth 5 sine 440 vol 0.5 pad 3 2"));
    EXPECT_TRUE(RunShell("sox -R -m -v 1 " + ShellQuote(noise) + " -v 1 " + ShellQuote(tone) + fmt +
                         ShellQuote(mix)));
    return mix;
}

double Rms(const std::vector<int16_t>& s, double fromS, double toS) {
    const auto a = static_cast<size_t>(fromS * kRate);
    const auto b = std::min(s.size(), static_cast<size_t>(toS * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, b - a)));
}

// How far the tone stands above the noise that surrounds it, in dB.
double ToneToNoiseDb(const std::vector<int16_t>& s) {
    const double noise = std::hypot(Rms(s, 0.5, 2.5), Rms(s, 8.5, 9.5)) / std::sqrt(2.0);
    return 20.0 * std::log10(Rms(s, 3.5, 7.5) / std::max(noise, 1e-9));
}

}  // namespace

TEST(NoiseReducer, CleanedCopyLiftsSpeechAboveTheNoise) {
    CTempDir dir;
    const std::string mix = MakeSpeechInNoise(dir);
    std::string why;
    const auto profile = AnalyseRecordedSound(mix, SAnalysisOptions{}, nullptr, why);
    ASSERT_TRUE(profile) << why;
    EXPECT_EQ(profile->nBlend, 256);
    EXPECT_GT(profile->nSilence, 0);
    EXPECT_EQ(profile->nSilence, profile->nFoundSilence);
    // Normalising brings the -6 dBFS tone to 90 % of full scale.
    EXPECT_NEAR(profile->fGain, 0.9 * 32767 / (0.5 * 32767 + 0.01 * 32767), 0.1);

    const auto original = SoxSamples16(mix);
    const auto cleaned = SoxSamples16(CleanedCopyName(mix));
    ASSERT_EQ(cleaned.size(), original.size());
    const double before = ToneToNoiseDb(original);
    // With the default detection level the tone stands 7 dB further above the noise; a higher
    // level removes more.
    EXPECT_GE(ToneToNoiseDb(cleaned) - before, 6.5) << "before " << before << " dB";
    SAnalysisOptions stronger;
    stronger.fDetectionLevel = 8.0f;
    ASSERT_TRUE(AnalyseRecordedSound(mix, stronger, nullptr, why)) << why;
    EXPECT_GE(ToneToNoiseDb(SoxSamples16(CleanedCopyName(mix))) - before, 10.0);
    // The cleaned copy keeps the sound's header and layout.
    const auto a = ReadWavInfoFromFile(mix);
    const auto b = ReadWavInfoFromFile(CleanedCopyName(mix));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->nDataOffset, b->nDataOffset);
    EXPECT_EQ(a->nDataBytes, b->nDataBytes);
}

TEST(NoiseReducer, GateSilencesWhatLiesAwayFromSpeech) {
    CTempDir dir;
    const std::string mix = MakeSpeechInNoise(dir);
    std::string why;
    const auto profile = AnalyseRecordedSound(mix, SAnalysisOptions{}, nullptr, why);
    ASSERT_TRUE(profile) << why;
    const auto stored = ReadSoundProfileFile(ProfileFileName(mix));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nBlend, 256);
    EXPECT_EQ(stored->nSilence, profile->nSilence);
    EXPECT_EQ(stored->nFoundSilence, profile->nFoundSilence);
    EXPECT_NEAR(stored->fGain, profile->fGain, 1e-6);
    EXPECT_EQ(stored->nZeroOffset, profile->nZeroOffset);
    auto samples = SoxSamples16(mix);
    const auto cleaned = SoxSamples16(CleanedCopyName(mix));
    SNoiseGate gate;
    ApplySoundProfile(samples, {}, kRate, 1, *profile, true, cleaned, gate);
    // The gate opens 100 ms before a loud sample, holds 200 ms after it and then closes within
    // another 200 ms; the cleaned copy spreads the tone's edges by up to a block (186 ms).
    const auto zeroBetween = [&](double a, double b) {
        for (auto i = static_cast<size_t>(a * kRate); i < static_cast<size_t>(b * kRate); ++i) {
            if (samples[i] != 0) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(zeroBetween(0.0, 2.5));
    EXPECT_TRUE(zeroBetween(8.6, 10.0));
    EXPECT_GT(Rms(samples, 3.5, 7.5), 10000.0);
}

TEST(NoiseReducer, SilenceAndShortFiles) {
    CTempDir dir;
    struct SCase {
        const char* name;
        std::vector<int16_t> samples;
    };
    const std::vector<SCase> cases = {
        {"silent", std::vector<int16_t>(3 * kRate, 0)},
        {"constant", std::vector<int16_t>(2 * kRate, 1200)},
        {"short", std::vector<int16_t>(1500, -7)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(std::string(c.name) + ".wav");
        WriteWav16(file, kRate, 1, c.samples);
        std::string why;
        const auto profile = AnalyseRecordedSound(file, SAnalysisOptions{}, nullptr, why);
        ASSERT_TRUE(profile) << why;
        // No peak: no gain; the whole file is one quiet stretch, so nothing is gated.
        EXPECT_FLOAT_EQ(profile->fGain, 1.0f);
        EXPECT_EQ(profile->nZeroOffset, c.samples.empty() ? 0 : c.samples[0]);
        EXPECT_EQ(SoxSamples16(CleanedCopyName(file)).size(), c.samples.size());
    }
}

TEST(NoiseReducer, OptionsDecideWhatIsWritten) {
    CTempDir dir;
    const std::string mix = MakeSpeechInNoise(dir);
    std::string why;

    // Normalising alone leaves a cleaned copy without samples, so that players apply the gain.
    SAnalysisOptions normaliseOnly;
    normaliseOnly.bRemoveNoise = false;
    auto profile = AnalyseRecordedSound(mix, normaliseOnly, nullptr, why);
    ASSERT_TRUE(profile) << why;
    EXPECT_GT(profile->fGain, 1.5f);
    EXPECT_EQ(profile->nSilence, 0);
    const auto empty = ReadWavInfoFromFile(CleanedCopyName(mix));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->nDataBytes, 0u);

    // Neither: the profile is written, the cleaned copy is gone.
    SAnalysisOptions neither;
    neither.bRemoveNoise = false;
    neither.bNormalize = false;
    profile = AnalyseRecordedSound(mix, neither, nullptr, why);
    ASSERT_TRUE(profile) << why;
    EXPECT_FLOAT_EQ(profile->fGain, 1.0f);
    EXPECT_FALSE(std::filesystem::exists(CleanedCopyName(mix)));
    EXPECT_TRUE(ReadSoundProfileFile(ProfileFileName(mix)));

    // Cleaning without normalising: D stays 1.0 and the cleaner still finds a silence level.
    SAnalysisOptions cleanOnly;
    cleanOnly.bNormalize = false;
    profile = AnalyseRecordedSound(mix, cleanOnly, nullptr, why);
    ASSERT_TRUE(profile) << why;
    EXPECT_FLOAT_EQ(profile->fGain, 1.0f);
    EXPECT_GT(profile->nSilence, 0);

    // Cancelling fails the analysis and leaves neither file.
    profile = AnalyseRecordedSound(
        mix, SAnalysisOptions{}, [](int pct) { return pct < 30; }, why);
    EXPECT_FALSE(profile);
    EXPECT_FALSE(std::filesystem::exists(CleanedCopyName(mix)));
    EXPECT_FALSE(std::filesystem::exists(ProfileFileName(mix)));
}

TEST(NoiseReducer, RefusesWhatIsNotPcm) {
    CTempDir dir;
    const std::string text = dir.File("notes.wav");
    WriteFileBytes(text, std::vector<uint8_t>(200, 'x'));
    const std::string floats = dir.File("float.wav");
    ASSERT_TRUE(RunShell("sox -n -r 11025 -c 1 -e floating-point -b 32 " + ShellQuote(floats) +
                         " synth 1 sine 440"));
    for (const auto& file : {text, floats, dir.File("missing.wav")}) {
        std::string why;
        EXPECT_FALSE(AnalyseRecordedSound(file, SAnalysisOptions{}, nullptr, why)) << file;
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(std::filesystem::exists(CleanedCopyName(file)));
        EXPECT_FALSE(std::filesystem::exists(ProfileFileName(file)));
    }
}

TEST(SoundProfileFile, ReadsWhatItWritesAndRefusesGarbage) {
    CTempDir dir;
    const std::string file = dir.File("a_denoise.dat");
    SSoundProfile p;
    p.nBlend = 256;
    p.nSilence = 812;
    p.nFoundSilence = 1300;
    p.fGain = 2.345678f;
    p.nZeroOffset = -17;
    ASSERT_TRUE(WriteSoundProfileFile(file, p));
    const auto bytes = ReadFileBytes(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "256\n1300\n812\n2.345678\n-17\n");
    const auto back = ReadSoundProfileFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nSilence, 812);
    EXPECT_EQ(back->nFoundSilence, 1300);
    EXPECT_NEAR(back->fGain, 2.345678f, 1e-6);
    EXPECT_EQ(back->nZeroOffset, -17);

    for (const char* bad :
         {"", "256\n1\n2\n", "256\n1\n2\nfast\n0\n", "9999999999\n1\n2\n1.0\n0\n"}) {
        WriteFileBytes(file, std::vector<uint8_t>(bad, bad + std::strlen(bad)));
        EXPECT_FALSE(ReadSoundProfileFile(file)) << bad;
    }
    EXPECT_FALSE(ReadSoundProfileFile(dir.File("none.dat")));
    EXPECT_FALSE(WriteSoundProfileFile(dir.File("no/such/folder/x.dat"), p));
}
