// Published movies with sound, read back from outside: FFmpeg extracts the main timeline's
// streamed sound and the structural judge counts the stream tags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalHttpServer.h"
#include "publish/PublishSettings.h"
#include "publish/package/PackageText.h"
#include "publish/package/PublishedPage.h"
#include "sound/Mp3Encoder.h"
#include "sound/WavFile.h"
#include "tests/publish/PublishFixture.h"
#include "tests/publish/SoundtrackFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kRate = 22050;

double Onset(const std::vector<int16_t>& s, int threshold) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(int(s[i])) >= threshold) {
            return double(i) / kRate;
        }
    }
    return -1;
}

// The largest magnitude within 10 ms of `seconds`.
int LevelAt(const std::vector<int16_t>& s, double seconds) {
    const auto mid = size_t(seconds * kRate);
    int level = 0;
    for (size_t i = mid - kRate / 100; i <= mid + kRate / 100 && i < s.size(); ++i) {
        level = std::max(level, std::abs(int(s[i])));
    }
    return level;
}

// The amplitude of the `pitch` component of the sound between two times (Goertzel).
double ToneLevel(const std::vector<int16_t>& s, double from, double to, double pitch) {
    const auto first = size_t(from * kRate);
    const size_t last = std::min(s.size(), size_t(to * kRate));
    const double w = 2 * std::numbers::pi * pitch / kRate;
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < last; ++i) {
        const double s0 = s[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return last > first ? 2 * std::sqrt(std::max(power, 0.0)) / double(last - first) : 0;
}

// How closely the sound between two times follows `input` at the same times, in dB, allowing
// the codec a few samples of delay either way.
double SnrAt(const std::vector<int16_t>& sound, const std::vector<int16_t>& input, double from,
             double to) {
    const auto first = size_t(from * kRate);
    const auto last = size_t(to * kRate);
    double best = -100;
    for (int lag = -20; lag <= 20; ++lag) {
        double signal = 0, noise = 0;
        for (size_t i = first; i < last && i < input.size() && i + lag < sound.size(); ++i) {
            signal += double(input[i]) * input[i];
            const double e = double(input[i]) - sound[size_t(ptrdiff_t(i) + lag)];
            noise += e * e;
        }
        best = std::max(best, 10 * std::log10(signal / std::max(noise, 1.0)));
    }
    return best;
}

void CountStreamTags(const QJsonArray& tags, int& heads, int& blocks, int& spriteHeads) {
    for (const QJsonValue& v : tags) {
        const QJsonObject tag = v.toObject();
        const QString kind = tag["tag"].toString();
        heads += kind.startsWith("SoundStreamHead") ? 1 : 0;
        blocks += kind == "SoundStreamBlock" ? 1 : 0;
        if (tag.contains("tags")) {
            int inner = 0;
            CountStreamTags(tag["tags"].toArray(), inner, blocks, spriteHeads);
            spriteHeads += inner;
        }
    }
}

using SoundtrackMovieTest = CSoundtrackFixture;

TEST_F(SoundtrackMovieTest, AToneOnAFrameStartsWithThatFrameInBothCodecs) {
    Record(10, 50);
    const std::string tone = m_Dir.File("tone #1.wav");
    WriteMonoWav(tone, Tone(44100, 0.3, 1000, 12000), 44100);
    GiveSound(Frame(4), tone);
    for (const int compression : {1, 2}) {
        const std::string base = compression == 1 ? "adpcm movie" : "mp3 movie";
        const SPublished pub = PublishWith(base, compression);
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const std::vector<int16_t> sound =
            ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate);
        // Frame 4 starts 2 s into the movie; one movie frame is 0.1 s.
        const double onset = Onset(sound, 3000);
        EXPECT_NEAR(onset, 2.0, 0.1) << base;
        EXPECT_GT(LevelAt(sound, 2.15), 8000) << base;
        // The frame sound ends with its frame's 0.5 s.
        EXPECT_LT(LevelAt(sound, 1.0), 300) << base;
        EXPECT_LT(LevelAt(sound, 3.0), 300) << base;
    }
}

TEST_F(SoundtrackMovieTest, NarrationOverEveryFrameComesBackClose) {
    Record(12, 50);
    const std::vector<int16_t> input = Speech(kRate, 6.0, 1.5);
    const std::string narration = m_Dir.File("narration.wav");
    WriteMonoWav(narration, input, kRate);
    // The first frame's sound, continued by every frame after it.
    GiveNarration(narration, 12);
    const SPublished pub = PublishWith("narration", 1);
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const std::vector<int16_t> sound = ExtractSound(pub.movie, m_Dir.File("narration.raw"), kRate);
    const double onset = Onset(sound, 500);
    ASSERT_GE(onset, 0);
    EXPECT_LE(onset, 0.1);
    // Aligned at the narration's start, the decoded sound is within 20 dB of the input.
    size_t lag = size_t(onset * kRate);
    while (lag > 0 && sound[lag - 1] != 0) {
        --lag;
    }
    double best = -100;
    for (size_t l = lag > 20 ? lag - 20 : 0; l <= lag + 20; ++l) {
        double signal = 0, noise = 0;
        for (size_t i = 0; i + l < sound.size() && i < size_t(5.5 * kRate); ++i) {
            signal += double(input[i]) * input[i];
            const double e = double(input[i]) - sound[i + l];
            noise += e * e;
        }
        best = std::max(best, 10 * std::log10(signal / std::max(noise, 1.0)));
    }
    EXPECT_GE(best, 20.0);
}

// A frame inside a narration that plays a sound of its own plays it in place of its part of the
// narration, and the narration goes on from the next frame's place in it. A frame whose sound is
// muted, or whose sound is the background, keeps its part.
TEST_F(SoundtrackMovieTest, AFrameWithItsOwnSoundInsideANarrationTakesItsPlace) {
    const std::vector<int16_t> input = Speech(kRate, 6.0, 1.5);
    const std::string narration = m_Dir.File("narration.wav");
    WriteMonoWav(narration, input, kRate);
    const std::string tone = m_Dir.File("own tone #5.wav");
    WriteMonoWav(tone, Tone(kRate, 1.0, 1000, 12000), kRate);
    const std::string blip = m_Dir.File("blip.wav");
    WriteMonoWav(blip, Tone(kRate, 0.25, 1000, 12000), kRate);
    struct SCase {
        const char* what;
        std::function<void(CFrameInfo&)> give;
        bool replaces;
    };
    const SCase cases[] = {
        {"a frame sound", [&](CFrameInfo& f) { GiveSound(f, tone); }, true},
        {"a single-frame sound",
         [&](CFrameInfo& f) {
             GiveSound(f, blip);
             f.m_bSingleFrameSound = 1;
             f.m_nSoundDuration = 25;
         },
         true},
        {"a muted sound",
         [&](CFrameInfo& f) {
             GiveSound(f, tone);
             f.m_bPlaySound = 0;
         },
         false},
        {"the background",
         [&](CFrameInfo& f) {
             GiveSound(f, tone);
             f.m_bBackgroundSound = 1;
             f.m_bLoopSound = 1;
             f.m_nBackgroundVolume = 1024;
         },
         false},
    };
    for (const SCase& c : cases) {
        Record(12, 50);
        GiveNarration(narration, 12);
        // Frame 5 plays from 2.5 s to 3 s.
        c.give(Frame(5));
        const std::string base = std::string("inside ") + c.what;
        const SPublished pub = PublishWith(base, 1);
        ASSERT_TRUE(pub.results.strError.empty()) << c.what << ": " << pub.results.strError;
        const std::vector<int16_t> sound =
            ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate);
        EXPECT_GE(SnrAt(sound, input, 1.0, 2.45), 15) << c.what;
        EXPECT_GE(SnrAt(sound, input, 3.05, 5.5), 15) << c.what;
        if (c.replaces) {
            EXPECT_GT(ToneLevel(sound, 2.55, 2.7, 1000), 8000) << c.what;
            EXPECT_LT(SnrAt(sound, input, 2.55, 2.7), 3) << c.what;
            EXPECT_LT(ToneLevel(sound, 3.05, 3.5, 1000), 500) << c.what;
        } else {
            EXPECT_GE(SnrAt(sound, input, 2.55, 2.95), 15) << c.what;
        }
    }
}

// With "8 bit" the soundtrack is mixed in 8-bit samples: a narration too quiet for 8 bits no
// longer holds the background down, as it does in 16 bits.
TEST_F(SoundtrackMovieTest, AnEightBitSoundtrackDucksOnlyUnderSoundThatEightBitsHold) {
    // 10 s, so that the fade before the movie's end starts only at 7.5 s.
    Record(20, 50);
    const std::string quiet = m_Dir.File("quiet narration.wav");
    WriteMonoWav(quiet, Tone(kRate, 5.0, 1000, 1000), kRate);
    const std::string hum = m_Dir.File("hum.wav");
    WriteMonoWav(hum, Tone(kRate, 1.0, 200, 10000), kRate);
    GiveNarration(quiet, 10);
    CFrameInfo& second = Frame(1);
    GiveSound(second, hum);
    second.m_bBackgroundSound = 1;
    second.m_bLoopSound = 1;
    second.m_nBackgroundVolume = 1024;
    for (const bool sixteen : {true, false}) {
        const std::string base = sixteen ? "sixteen bit" : "eight bit";
        const SPublished pub = Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](auto& s) {
            s.m_nFrameRate = 10;
            s.m_sound.nCompression = 1;
            s.m_sound.nRateIndex = 2;
            s.m_sound.nAdpcmBits = 5;
            s.m_sound.b16Bit = sixteen;
            s.m_bStartButtonForSound = false;
            s.m_bCreateWebPage = false;
        });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const std::vector<int16_t> sound =
            ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate);
        const double background = ToneLevel(sound, 3.0, 4.0, 200);
        const double narration = ToneLevel(sound, 3.0, 4.0, 1000);
        if (sixteen) {
            EXPECT_LT(background, 1000);
            EXPECT_NEAR(narration, 1000, 150);
        } else {
            EXPECT_GT(background, 8500);
            // Kept to its top 8 bits, the narration is still there.
            EXPECT_NEAR(narration, 1000, 250);
        }
    }
}

TEST_F(SoundtrackMovieTest, TheBackgroundFadesAroundAHotspotThatWaitsAtTenSeconds) {
    Record(15, 100);
    const std::string hum = m_Dir.File("hum.wav");
    WriteMonoWav(hum, Tone(kRate, 2.0, 200, 10000), kRate);
    CFrameInfo& first = Frame(0);
    GiveSound(first, hum);
    first.m_bBackgroundSound = 1;
    first.m_bLoopSound = 1;
    first.m_nBackgroundVolume = 1024;
    CFrameInfo& wait = Frame(10);
    wait.m_bHotspot = 1;
    wait.m_rcHotspot = {10, 10, 30, 30};
    wait.m_nDuration = 0;
    const SPublished pub = PublishWith("background", 1);
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const std::vector<int16_t> sound = ExtractSound(pub.movie, m_Dir.File("background.raw"), kRate);
    EXPECT_NEAR(LevelAt(sound, 7.3), 10000, 700);
    EXPECT_NEAR(LevelAt(sound, 8.5), 5000, 700);
    for (const double quiet : {9.6, 10.0, 10.4}) {
        EXPECT_LT(LevelAt(sound, quiet), 300) << quiet;
    }
    EXPECT_NEAR(LevelAt(sound, 12.6), 10000, 700);
}

TEST_F(SoundtrackMovieTest, TwoSegmentsGetAStreamEachAndNoSoundGetsNone) {
    Record(10, 50);
    const std::string tone = m_Dir.File("tone.wav");
    WriteMonoWav(tone, Tone(kRate, 0.4, 700, 12000), kRate);
    GiveSound(Frame(6), tone);
    // The movie is cut after the frame that asks for it: frame 6 starts the second segment.
    Frame(5).m_bResync = 1;
    GiveSound(Frame(2), m_Dir.File("gone.wav"));
    const SPublished pub = PublishWith("segments", 1);
    EXPECT_EQ(pub.results.strError,
              "The sound of frame 3, " + m_Dir.File("gone.wav") + ", cannot be found.");
    const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    int heads = 0, blocks = 0, spriteHeads = 0;
    CountStreamTags(parsed.json["tags"].toArray(), heads, blocks, spriteHeads);
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(spriteHeads, 1);
    EXPECT_GE(blocks, 45);
    // The main timeline's part ends where the second segment starts, before frame 6's tone.
    const std::vector<int16_t> sound = ExtractSound(pub.movie, m_Dir.File("segments.raw"), kRate);
    EXPECT_LT(Onset(sound, 3000), 0);

    Frame(5).m_bResync = 0;
    const SPublished none = PublishWith("no sound", 0);
    const SJudgeRun quiet = CSwfJudges::Parse(none.movie);
    heads = blocks = spriteHeads = 0;
    CountStreamTags(quiet.json["tags"].toArray(), heads, blocks, spriteHeads);
    EXPECT_EQ(heads + blocks + spriteHeads, 0);
}

// A sound that cannot be found is asked for once per publish, whichever frames use it; the file
// chosen plays in its place, and without one the frame's sound is left out and named.
TEST_F(SoundtrackMovieTest, AMissingSoundIsAskedForOnceAndTheChosenFilePlays) {
    Record(6, 50);
    const std::string tone = m_Dir.File("found tone #2.wav");
    WriteMonoWav(tone, Tone(kRate, 0.3, 700, 12000), kRate);
    const std::string gone = m_Dir.File("gone.wav");
    GiveSound(Frame(2), gone);
    GiveSound(Frame(4), gone);
    struct SCase {
        const char* what;
        std::optional<std::string> answer;
        bool plays;
    };
    const SCase cases[] = {{"chosen", tone, true},
                           {"cancelled", std::nullopt, false},
                           {"a folder chosen", m_Dir.Path().string(), false}};
    for (const SCase& c : cases) {
        m_Prompter = CScriptedPrompter();
        m_Prompter.QueueFileName(c.answer);
        const std::string base = std::string("missing ") + c.what;
        const SPublished pub = PublishWith(base, 1);
        ASSERT_EQ(m_Prompter.FileRequests().size(), 1u) << c.what;
        EXPECT_EQ(m_Prompter.FileRequests()[0].caption, "Load Sound File...");
        EXPECT_EQ(m_Prompter.FileRequests()[0].initialName, gone);
        EXPECT_NE(m_Prompter.FileRequests()[0].filter.find("*.wav"), std::string::npos);
        EXPECT_EQ(pub.results.strError,
                  c.plays ? "" : "The sound of frame 3, " + gone + ", cannot be found.")
            << c.what;
        if (c.plays) {
            const std::vector<int16_t> sound =
                ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate);
            EXPECT_NEAR(Onset(sound, 3000), 1.0, 0.1);
            EXPECT_GT(LevelAt(sound, 1.15), 8000);
            EXPECT_GT(LevelAt(sound, 2.15), 8000);
        } else {
            // Nothing else had sound, so the movie gets no stream at all.
            const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
            ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
            int heads = 0, blocks = 0, spriteHeads = 0;
            CountStreamTags(parsed.json["tags"].toArray(), heads, blocks, spriteHeads);
            EXPECT_EQ(heads + blocks + spriteHeads, 0) << c.what;
        }
        // The project keeps the name it had.
        EXPECT_EQ(Frame(2).m_pszSound, gone);
    }
}

// Whether the main timeline holds its first frame for a click (the start button's wait).
bool WaitsInFirstFrame(const QJsonArray& tags) {
    for (const QJsonValue& v : tags) {
        const QJsonObject tag = v.toObject();
        const QString kind = tag["tag"].toString();
        if (kind == "ShowFrame") {
            return false;
        }
        const QJsonArray actions = tag["actions"].toArray();
        if (kind == "DoAction" &&
            std::any_of(actions.begin(), actions.end(), [](const QJsonValue& a) {
                return a.toObject()["op"].toString() == "Stop";
            })) {
            return true;
        }
    }
    return false;
}

// The start button that waits for the click a browser needs before it plays sound is there only
// when the movie has sound: frame sounds without a soundtrack play nothing.
TEST_F(SoundtrackMovieTest, TheStartButtonForSoundComesOnlyWithASoundtrack) {
    Record(4, 50);
    const std::string tone = m_Dir.File("tone.wav");
    WriteMonoWav(tone, Tone(kRate, 0.4, 700, 12000), kRate);
    struct SCase {
        int compression;
        bool sound;
        bool waits;
    };
    const SCase cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {1, false, false}};
    for (const SCase& c : cases) {
        Frame(1).m_pszSound.reset();
        if (c.sound) {
            GiveSound(Frame(1), tone);
        }
        const std::string base =
            "start " + std::to_string(c.compression) + (c.sound ? " sound" : "");
        const SPublished pub =
            Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](CPublishSettings& s) {
                s.m_sound.nCompression = c.compression;
                s.m_bStartButtonForSound = true;
                s.m_bPlayButtonAtStart = false;
                s.m_bCreateWebPage = false;
            });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
        EXPECT_EQ(WaitsInFirstFrame(parsed.json["tags"].toArray()), c.waits) << base;
    }
}

// A click that goes on to the next frame of a frame with sound lands one movie frame later with
// an MP3 soundtrack, so that the stream finds its place; a click elsewhere lands where it says.
TEST_F(SoundtrackMovieTest, WithMp3AHotspotOnToTheNextFrameOfASoundFrameSeeksOneFrameFurther) {
    Record(6, 50);
    const std::string tone = m_Dir.File("tone.wav");
    WriteMonoWav(tone, Tone(kRate, 0.4, 700, 12000), kRate);
    for (const uint32_t i : {1u, 3u}) {
        CFrameInfo& frame = Frame(i);
        GiveSound(frame, tone);
        frame.m_bHotspot = 1;
        frame.m_rcHotspot = {10, 10, 30, 30};
        frame.m_bHotspotGoto = 1;
        frame.m_nDuration = 0;
    }
    Frame(1).m_nHotspotGotoFrame = 3;  // the next frame
    Frame(3).m_nHotspotGotoFrame = 6;  // further on
    std::vector<int> seeks[3];
    for (const int compression : {1, 2}) {
        const SPublished pub = PublishWith("seek " + std::to_string(compression), compression);
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
        seeks[compression] = SeekPositions(parsed.json["tags"].toArray());
        std::sort(seeks[compression].begin(), seeks[compression].end());
    }
    ASSERT_EQ(seeks[1].size(), 2u);
    ASSERT_EQ(seeks[2].size(), 2u);
    EXPECT_EQ(seeks[2][0], seeks[1][0] + 1);
    EXPECT_EQ(seeks[2][1], seeks[1][1]);
}

// Encoding a segment's MP3 shows its own progress, and the user's cancel stops it: the publish
// ends cancelled and leaves no MP3 behind.
TEST_F(SoundtrackMovieTest, Mp3EncodingShowsItsProgressAndCancelStopsIt) {
    Record(20, 50);
    const std::string narration = m_Dir.File("narration.wav");
    WriteMonoWav(narration, Speech(kRate, 10.0, 1.5), kRate);
    GiveNarration(narration, 20);
    std::filesystem::path temp = m_Dir.Path() / "temp";
    std::filesystem::create_directory(temp);
    auto publish = [&](const std::string& base) {
        return Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](CPublishSettings& s) {
            s.m_nFrameRate = 10;
            s.m_sound.nCompression = 2;
            s.m_sound.nRateIndex = 2;
            s.m_bCreateWebPage = false;
            s.m_strTempFolder = temp.string();
        });
    };
    auto encodingSteps = [&] {
        std::vector<int> percents;
        for (const auto& step : m_Prompter.ProgressSteps()) {
            if (step.caption == "Compressing sound stream at") {
                percents.push_back(step.percent);
            }
        }
        return percents;
    };
    const SPublished done = publish("encoded");
    ASSERT_TRUE(done.results.strError.empty()) << done.results.strError;
    const std::vector<int> percents = encodingSteps();
    ASSERT_GE(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 10);
    EXPECT_EQ(percents.back(), 100);
    // The soundtrack's own caption comes back once the encoding is done.
    const auto& captions = m_Prompter.ProgressCaptions();
    const auto encoding =
        std::find(captions.begin(), captions.end(), "Compressing sound stream at");
    ASSERT_NE(encoding, captions.end());
    ASSERT_NE(encoding + 1, captions.end());
    EXPECT_EQ(*(encoding + 1), "Inserting main soundtrack");

    const auto& steps = m_Prompter.ProgressSteps();
    const auto firstEncoding = std::find_if(steps.begin(), steps.end(), [](const auto& step) {
        return step.caption == "Compressing sound stream at";
    });
    const int stepsBefore = int(firstEncoding - steps.begin());
    // A fresh temporary files location, so that the MP3 just made is not reused.
    temp = m_Dir.Path() / "temp 2";
    std::filesystem::create_directory(temp);
    m_Prompter = CScriptedPrompter();
    m_Prompter.CancelAfterSteps(stepsBefore + 3);
    const SPublished cancelled = publish("cancelled");
    EXPECT_TRUE(cancelled.results.bCancelled);
    const std::vector<int> stopped = encodingSteps();
    ASSERT_FALSE(stopped.empty());
    EXPECT_LT(stopped.back(), 50);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
}

// A publish whose soundtrack has not changed reuses the MP3 the last one made; a change to a
// sound's volume or to the movie's sound settings encodes it again. A cache folder that other
// users can reach is not used.
TEST_F(SoundtrackMovieTest, AnUnchangedMp3SoundtrackIsReusedAndAnyChangeEncodesItAgain) {
    Record(6, 50);
    const std::string tone = m_Dir.File("tone.wav");
    WriteMonoWav(tone, Tone(kRate, 2.5, 500, 9000), kRate);
    CFrameInfo& first = Frame(0);
    GiveSound(first, tone);
    const std::filesystem::path temp = m_Dir.Path() / "temp";
    std::filesystem::create_directory(temp);
    int bits = 4;
    auto encodes = [&](const std::string& base) {
        m_Prompter = CScriptedPrompter();
        const SPublished pub =
            Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](CPublishSettings& s) {
                s.m_nFrameRate = 10;
                s.m_sound.nCompression = 2;
                s.m_sound.nRateIndex = 2;
                s.m_sound.nAdpcmBits = bits;
                s.m_bCreateWebPage = false;
                s.m_strTempFolder = temp.string();
            });
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        EXPECT_GT(LevelAt(ExtractSound(pub.movie, m_Dir.File(base + ".raw"), kRate), 0.25), 4000)
            << base;
        const auto& captions = m_Prompter.ProgressCaptions();
        return std::find(captions.begin(), captions.end(), "Compressing sound stream at") !=
               captions.end();
    };
    struct SCase {
        const char* what;
        std::function<void()> change;
        bool encodes;
    };
    const SCase cases[] = {
        {"first", [] {}, true},
        {"unchanged", [] {}, false},
        {"volume", [&] { first.m_nSoundVolume = 30000; }, true},
        {"volume again", [] {}, false},
        {"quality", [&] { bits = 5; }, true},
        {"back to the first", [&] { first.m_nSoundVolume = 32767, bits = 4; }, false},
    };
    for (const SCase& c : cases) {
        c.change();
        EXPECT_EQ(encodes(std::string("reuse ") + c.what), c.encodes) << c.what;
    }
    const std::string cache = (temp / ("quillo-mp3-" + std::to_string(::geteuid()))).string();
    ASSERT_TRUE(std::filesystem::is_directory(cache));
    std::filesystem::permissions(
        cache, std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
        std::filesystem::perm_options::add);
    EXPECT_TRUE(encodes("reuse shared folder"));
    EXPECT_TRUE(encodes("reuse shared folder again"));
}

// The peak level that reaches the page's audio output while the movie plays, in 0 to 1.
double PlayedPeak(const std::string& url, const std::string& report) {
    const std::string command = "node '" + std::string(QUILLO_SOURCE_DIR) +
                                "/tests/publish/AudioProbe.mjs' '" + url + "' 4 > '" + report +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object()["max"].toDouble(-1);
}

// Both codecs sound in the player: what reaches the browser's audio output is measured.
TEST_F(SoundtrackMovieTest, BothCodecsSoundInThePlayerAndNoSoundStaysSilent) {
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    Record(30, 20);
    const std::string narration = m_Dir.File("narration.wav");
    WriteMonoWav(narration, Tone(kRate, 6.0, 330, 12000), kRate);
    GiveNarration(narration, 30);
    for (const int compression : {1, 2, 0}) {
        const std::string base = "played " + std::to_string(compression) + " #";
        const SPublished pub =
            Publish(*m_pRec, m_Prompter, m_Dir.File(base), [&](CPublishSettings& s) {
                s.m_nFrameRate = 10;
                s.m_sound.nCompression = compression;
                s.m_sound.nRateIndex = 2;
                s.m_bCreateWebPage = true;
            });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        // The server serves the files of one published set.
        CLocalHttpServer server;
        std::string why;
        ASSERT_TRUE(server.Start(m_Dir.Path(), PublishedSetFiles(m_Dir.Path(), base), why)) << why;
        const double peak =
            PlayedPeak(server.Address(UrlEscape(base + ".htm")), m_Dir.File(base + ".json"));
        if (compression == 0) {
            EXPECT_EQ(peak, 0) << base;
        } else {
            // The tone's 12000 of 32768 is 0.37.
            EXPECT_GT(peak, 0.2) << base;
            EXPECT_LT(peak, 0.5) << base;
        }
    }
}

}  // namespace
