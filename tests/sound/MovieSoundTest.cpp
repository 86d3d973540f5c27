// Loading a frame's sound for the movie: the wanted part (wrapping for looped sounds), the cache
// and its reuse, the noise profile, the automatic gain and the volume.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <numeric>

#include "sound/MovieSound.h"
#include "sound/SoundCache.h"
#include "sound/SoundPath.h"
#include "sound/WavFile.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// At 8000 Hz one millisecond is exactly 8 samples, so RampPart's millisecond bounds fall on whole
// sample indices.
constexpr int kRate = 8000;

// A ramp: sample i holds i, so every sample tells where it came from.
std::vector<int16_t> Ramp(int nSeconds) {
    std::vector<int16_t> s(static_cast<size_t>(nSeconds * kRate));
    // Three seconds is 24000 samples, all below 32767, so the ramp values never wrap in int16_t.
    std::iota(s.begin(), s.end(), int16_t{0});
    return s;
}

// For example, RampPart(500, 1500) gives samples 4000 to 11999, the values a Ramp holds at those
// indices.
std::vector<int16_t> RampPart(int nFromMs, int nToMs) {
    std::vector<int16_t> s;
    for (int i = nFromMs * kRate / 1000; i < nToMs * kRate / 1000; ++i) {
        s.push_back(static_cast<int16_t>(i));
    }
    return s;
}

std::vector<int16_t> Concat(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

std::vector<int16_t> Load(CMovieSoundLoader& loader, const std::string& file,
                          const SFrameSoundSettings& settings, bool bLoop) {
    std::string why;
    const auto sound = loader.LoadSoundForMovie(file, &settings, bLoop, why);
    // A failed load and an empty part both give an empty vector, so the "start past the end" case
    // passes whichever of the two happens.
    return sound ? AsSamples16(sound->bytes) : std::vector<int16_t>{};
}

}  // namespace

TEST(MovieSound, ClipsAndLoops) {
    CTempDir dir;
    const std::string file = dir.File("ramp.wav");
    WriteWav16(file, kRate, 1, Ramp(3));
    CMovieSoundLoader loader(dir.Path().string() + "/");
    struct SCase {
        const char* name;
        int64_t nStartMs, nLengthMs;
        bool bLoop;
        std::vector<int16_t> expected;
    };
    // In the looped case, 4000 ms into a 3000 ms sound is 1000 ms in. That leaves 2 s to the end,
    // then a whole 3 s pass, then 2 s more, for 7 s in total.
    const std::vector<SCase> cases = {
        {"7 s of a 3-s sound looped from 4 s", 4000, 7000, true,
         Concat({RampPart(1000, 3000), RampPart(0, 3000), RampPart(0, 2000)})},
        {"a part inside the sound", 500, 1000, false, RampPart(500, 1500)},
        {"cut to what follows the start", 2000, 5000, false, RampPart(2000, 3000)},
        {"a start past the end", 3000, 1000, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFrameSoundSettings settings;
        settings.nStartMs = c.nStartMs;
        settings.nLengthMs = c.nLengthMs;
        EXPECT_EQ(Load(loader, file, settings, c.bLoop), c.expected);
    }
}

TEST(MovieSound, ChannelsAndWidthAsTheMovieWants) {
    CTempDir dir;
    const std::string stereo = dir.File("stereo.wav");
    // The two stereo frames are averaged into mono with truncation toward zero: (100 + 301) / 2 =
    // 200 and (-100 - 301) / 2 = -200.
    WriteWav16(stereo, kRate, 2, std::vector<int16_t>{100, 301, -100, -301});
    const std::string mono8 = dir.File("mono8.wav");
    {
        CWavWriter w;
        w.Open(mono8, SWavFormat::Pcm(kRate, 1, 8));
        // Unsigned 8-bit samples map to (b - 128) x 256: 128 gives 0, 0 gives -32768 and 255 gives
        // 32512. Each value appears twice once two movie channels are asked for.
        const uint8_t b[] = {128, 0, 255};
        w.Write(b);
        w.Finish();
    }
    CMovieSoundLoader loader(dir.Path().string() + "/");
    SFrameSoundSettings settings;
    settings.nLengthMs = 1000;
    EXPECT_EQ(Load(loader, stereo, settings, false), (std::vector<int16_t>{200, -200}));
    settings.nMovieChannels = 2;
    EXPECT_EQ(Load(loader, mono8, settings, false),
              (std::vector<int16_t>{0, 0, -32768, -32768, 32512, 32512}));
    std::string why;
    const auto sound = loader.LoadSoundForMovie(mono8, &settings, false, why);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format.m_b16Bit, 1);
    EXPECT_EQ(sound->format.m_nStereo, 1);
    EXPECT_EQ(sound->format.m_nSampleFrames, 3);
    EXPECT_EQ(sound->format.m_nRateCode, 0);
}

TEST(MovieSound, ProfileBlendsWithTheCleanedCopyUnlessLooped) {
    CTempDir dir;
    const std::string file = dir.File("narration.take1.wav");
    WriteWav16(file, kRate, 1, std::vector<int16_t>(800, 1000));
    WriteWav16(CleanedCopyName(file), kRate, 1, std::vector<int16_t>(800, 200));
    // Only the last extension is replaced; the earlier dot in "narration.take1" stays.
    ASSERT_EQ(CleanedCopyName(file), dir.File("narration.take1_denoise.wav"));
    CMovieSoundLoader loader(dir.Path().string() + "/");
    SFrameSoundSettings settings;
    settings.nLengthMs = 100;
    settings.profile.nBlend = 256;
    settings.profile.fGain = 2.0f;
    settings.profile.nZeroOffset = 100;
    // (1000 - 100) x 2 = 1800 blended a quarter with 200: 200 x 768 / 1024 + 256 x 1800 / 1024.
    EXPECT_EQ(Load(loader, file, settings, false), std::vector<int16_t>(800, 600));
    // A looped load skips the profile and returns the raw 1000s.
    EXPECT_EQ(Load(loader, file, settings, true), std::vector<int16_t>(800, 1000));
    fs::remove(CleanedCopyName(file));
    // With the cleaned copy gone, the profile is not applied even when not looped.
    EXPECT_EQ(Load(loader, file, settings, false), std::vector<int16_t>(800, 1000));
}

TEST(MovieSound, NoiseGateOpensAheadOfSoundAndCarriesOver) {
    CTempDir dir;
    const std::string file = dir.File("gated.wav");
    // Half a second of hiss at 100, then a second at 1000.
    std::vector<int16_t> s(static_cast<size_t>(kRate / 2), 100);
    s.resize(s.size() + kRate, 1000);
    WriteWav16(file, kRate, 1, s);
    CMovieSoundLoader loader(dir.Path().string() + "/");
    SFrameSoundSettings settings;
    settings.nLengthMs = 1500;
    settings.profile.nSilence = 500;
    const auto out = Load(loader, file, settings, true);
    // Gating changes values but not length: 1500 ms is 12000 samples.
    ASSERT_EQ(out.size(), s.size());
    // Silent until 100 ms before the sound; then rising by 10/1600 per sample to full.
    const size_t nOpen = kRate / 2 - kRate / 10;
    EXPECT_EQ(out[nOpen - 1], 0);
    // At nOpen + k the gate stands at 10 x (k + 1) of 1600, so k = 158 gives 1590 / 1600 of 100,
    // which is 99 after integer division. At k = 159 the gate is full.
    EXPECT_EQ(out[nOpen + 158], 1590 * 100 / 1600);
    EXPECT_EQ(out[nOpen + 159], 100);
    EXPECT_EQ(out[kRate / 2], 1000);
    // After the sound ends the hold keeps the gate open for 200 ms into the next sound, then it
    // closes by one step per sample.
    const auto next = Load(loader, file, settings, true);
    EXPECT_EQ(next[1598], 100);
    // Integer division gives 1599 x 100 / 1600 = 99, one step below full.
    EXPECT_EQ(next[1599], 1599 * 100 / 1600);
    CMovieSoundLoader fresh(dir.Path().string() + "/");
    // A new loader starts with the gate closed, so the carried-over gate state belongs to the
    // loader.
    EXPECT_EQ(Load(fresh, file, settings, true)[0], 0);
}

TEST(MovieSound, FrameSoundGainAndVolume) {
    CTempDir dir;
    const std::string file = dir.File("quiet.wav");
    WriteWav16(file, kRate, 1, std::vector<int16_t>(8000, 100));
    CMovieSoundLoader loader(dir.Path().string() + "/");
    SFrameSoundSettings settings;
    settings.nLengthMs = 1000;
    auto sound = loader.LoadFrameSoundForMovie(file, settings, 16384, false, false);
    ASSERT_TRUE(sound);
    // A volume of 16384 scales the sample to 16384 x 100 / 32767, which is 50.
    EXPECT_EQ(AsSamples16(sound->bytes)[0], 16384 * 100 / 32767);
    // The gain starts at 10 and rises a fifth of a percent of the way to 80 per block of 4000.
    sound = loader.LoadFrameSoundForMovie(file, settings, 32767, true, false);
    ASSERT_TRUE(sound);
    const auto s = AsSamples16(sound->bytes);
    float g = 10.0f;
    g += (80.0f - g) * 0.002f;
    EXPECT_EQ(s[0], static_cast<int16_t>(100 * g));
    g += (80.0f - g) * 0.002f;
    EXPECT_EQ(s[4000], static_cast<int16_t>(100 * g));
    // A loud sound pulls the gain down at once, never past 32512.
    const std::string loud = dir.File("loud.wav");
    // At the starting gain of 10, -16256 would be far beyond 16 bits; the expected -32512 is
    // exactly twice it, the limit named above.
    WriteWav16(loud, kRate, 1, std::vector<int16_t>{1000, -16256, 5});
    sound = loader.LoadFrameSoundForMovie(loud, settings, 32767, true, false);
    ASSERT_TRUE(sound);
    EXPECT_EQ(AsSamples16(sound->bytes)[1], -32512);
}

TEST(MovieSound, AFailedNameIsNotTriedAgain) {
    CTempDir dir;
    const std::string file = dir.File("later.wav");
    CMovieSoundLoader loader(dir.Path().string() + "/");
    SFrameSoundSettings settings;
    settings.nLengthMs = 1000;
    // The file does not exist yet, so this load fails.
    EXPECT_FALSE(loader.LoadFrameSoundForMovie(file, settings, 32767, false, false));
    WriteWav16(file, kRate, 1, std::vector<int16_t>(100, 1));
    // The file now exists, but the same loader still fails, because it remembers the name that
    // failed.
    EXPECT_FALSE(loader.LoadFrameSoundForMovie(file, settings, 32767, false, false));
    CMovieSoundLoader fresh(dir.Path().string() + "/");
    // A new loader has no record of the failure and reads the file.
    EXPECT_TRUE(fresh.LoadFrameSoundForMovie(file, settings, 32767, false, false));
}

TEST(SoundCache, ReusedUntilTheSourceChanges) {
    CTempDir dir;
    const std::string src = dir.File("tune.v2.flac");
    ASSERT_TRUE(RunShell("sox -n -r 8000 -c 1 -b 16 " + ShellQuote(src) +
                         " synth 0.5 sine 440 2>/dev/null"));
    const std::string folder = dir.Path().string() + "/cache/";
    fs::create_directory(folder);
    std::string why;
    const auto first = DecodeToCache(folder, src, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(first->path, SoundCacheName(folder, src));
    // The cache name begins with the source's file name, dots turned into underscores, then an
    // underscore: "tune_v2_flac_" is 13 characters.
    EXPECT_EQ(fs::path(first->path).filename().string().substr(0, 13), "tune_v2_flac_");
    // 0.5 s x 8000 Hz x 2 bytes per mono 16-bit sample is 8000 bytes.
    EXPECT_EQ(first->nDataBytes, 8000u);
    // One byte of the cache is flipped below, so a later call that reuses the file instead of
    // decoding again shows up in that byte.
    const uint8_t nDecoded = ReadFileBytes(first->path)[20];
    // Marks the cache so that a reuse shows.
    {
        std::FILE* f = std::fopen(first->path.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, 20, SEEK_SET);
        std::fputc(nDecoded ^ 0xFF, f);
        std::fclose(f);
    }
    const auto second = DecodeToCache(folder, src, why);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path, first->path);
    EXPECT_EQ(ReadFileBytes(second->path)[20], nDecoded ^ 0xFF);
    // A new modification time decodes again into a new cache.
    const auto mtime = fs::last_write_time(src);
    // Moving the modification time 10 s forward yields a different cache name, and the freshly
    // decoded file holds the original byte again.
    fs::last_write_time(src, mtime + std::chrono::seconds(10));
    const auto third = DecodeToCache(folder, src, why);
    ASSERT_TRUE(third);
    EXPECT_NE(third->path, first->path);
    EXPECT_EQ(ReadFileBytes(third->path)[20], nDecoded);
}

TEST(SoundCache, TwoSourcesOfOneNameNeverShareACache) {
    CTempDir dir;
    fs::create_directories(dir.Path() / "a");
    fs::create_directories(dir.Path() / "b");
    const std::string a = dir.File("a/take.flac");
    const std::string b = dir.File("b/take.flac");
    ASSERT_TRUE(
        RunShell("sox -n -r 8000 -c 1 -b 16 " + ShellQuote(a) + " synth 0.2 sine 440 2>/dev/null"));
    ASSERT_TRUE(
        RunShell("sox -n -r 8000 -c 1 -b 16 " + ShellQuote(b) + " synth 0.3 sine 880 2>/dev/null"));
    // The same second: only the folder and the size tell them apart.
    fs::last_write_time(b, fs::last_write_time(a));
    const std::string folder = dir.Path().string() + "/cache/";
    EXPECT_NE(SoundCacheName(folder, a), SoundCacheName(folder, b));
    EXPECT_EQ(SoundCacheName(folder, a), SoundCacheName(folder, a));
    fs::create_directory(folder);
    std::string why;
    const auto first = DecodeToCache(folder, a, why);
    const auto second = DecodeToCache(folder, b, why);
    ASSERT_TRUE(first && second) << why;
    // 0.2 s and 0.3 s at 8000 Hz with 2 bytes per sample give 3200 and 4800 bytes.
    EXPECT_EQ(first->nDataBytes, 3200u);
    EXPECT_EQ(second->nDataBytes, 4800u);
}

TEST(SoundCache, CancelledDecodingLeavesNothing) {
    CTempDir dir;
    const std::string src = dir.File("long.flac");
    // Five seconds of 44.1 kHz stereo gives the decoder enough work to call back at least three
    // times, which nCalls == 3 requires.
    ASSERT_TRUE(RunShell("sox -n -r 44100 -c 2 -b 16 " + ShellQuote(src) +
                         " synth 5 sine 440 2>/dev/null"));
    const std::string folder = dir.Path().string() + "/cache/";
    fs::create_directory(folder);
    std::string why;
    int nCalls = 0;
    // The callback returns true on calls 1 and 2 and false on call 3, which cancels the decode.
    EXPECT_FALSE(DecodeToCache(folder, src, why, [&](int) { return ++nCalls < 3; }));
    EXPECT_EQ(nCalls, 3);
    EXPECT_TRUE(fs::is_empty(folder));
    // A folder that cannot be written fails the same way.
    EXPECT_FALSE(DecodeToCache(dir.Path().string() + "/missing/", src, why));
    EXPECT_FALSE(why.empty());
}
