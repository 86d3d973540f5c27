// Talk bubbles that speak while the pointer is over their hotspot: the rendered speech becomes the
// bubble timeline's own sound, started where hovering shows the bubble and stopped where leaving
// hides it; the structural parser reads it back and the player takes the movie.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "project/model/BubbleStyle.h"
#include "project/model/TalkBubble.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

// A sound inside the bubble timeline: the timeline's frame and whether it stops the sound.
struct SSoundStart {
    int frame;
    int soundId;
    bool stop;
    bool operator==(const SSoundStart&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SSoundStart& s) {
    return os << (s.stop ? "stop " : "start ") << s.soundId << " in frame " << s.frame;
}

// What the movie holds for the bubble of frame 2.
struct SBubbleSounds {
    std::vector<QJsonObject> definitions;  // DefineSound tags of the main timeline
    bool definedBeforeBubble = true;       // every DefineSound comes before the bubble sprite
    std::vector<SSoundStart> starts;       // StartSound tags of the bubble timeline
};

SBubbleSounds ReadBubbleSounds(const QJsonArray& tags) {
    SBubbleSounds out;
    bool bubbleSeen = false;
    std::map<int, QString> names;
    for (const QJsonValue& v : tags) {
        const QJsonObject tag = v.toObject();
        if (tag["kind"].toString() == "PlaceObject" && tag.contains("name")) {
            names[tag["characterId"].toInt()] = tag["name"].toString();
        }
    }
    for (const QJsonValue& v : tags) {
        const QJsonObject tag = v.toObject();
        if (tag["tag"].toString() == "DefineSound") {
            out.definitions.push_back(tag);
            out.definedBeforeBubble = out.definedBeforeBubble && !bubbleSeen;
        }
        if (tag["tag"].toString() != "DefineSprite" || !names[tag["id"].toInt()].startsWith("tb")) {
            continue;
        }
        bubbleSeen = true;
        int frame = 0;
        for (const QJsonValue& inner : tag["tags"].toArray()) {
            const QJsonObject t = inner.toObject();
            if (t["tag"].toString() == "ShowFrame") {
                ++frame;
            } else if (t["tag"].toString() == "StartSound") {
                out.starts.push_back(
                    {frame, t["soundId"].toInt(), t["soundInfo"].toObject()["syncStop"].toBool()});
            }
        }
    }
    return out;
}

// Pixels of the bubble's colour (0x80FFFF, red in the low byte) in a screenshot.
int BubblePixels(const std::string& shot) {
    const QImage image = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qRed(p) > 0xF0 && qGreen(p) > 0xF0 && std::abs(qBlue(p) - 0x80) < 12;
        }
    }
    return count;
}

class BubbleSpeechMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    // Three frames of a second; frame 2 has a bubble over a hotspot, changed by `edit`.
    void Record(const std::function<void(CFrameInfo&)>& edit) {
        m_pRec = std::make_unique<CMemoryRecording>(m_Dir.Path().string(), kW, kH);
        const uint32_t colours[] = {0x3060A0, 0xC04040, 0x40A040};
        for (int i = 0; i < 3; ++i) {
            m_pRec->Fill(0, 0, kW - 1, kH - 1, colours[i]);
            CFrameInfo& frame = m_pRec->Capture(0, 0, kW - 1, kH - 1, 100);
            frame.m_nRecordedDuration = 100;
            if (i == 1) {
                ApplyFirstText(frame, m_pRec->Project());
                frame.m_pText = u"Save the file";
                frame.m_pFormat = UnlaidBubbleLines();
                frame.m_nBubbleX = 80;
                frame.m_nBubbleY = 80;
                frame.m_crBubble = 0x80FFFF;
                frame.m_nPointerX = -1;
                frame.m_bHotspot = 1;
                frame.m_nHotspotStyle = kHotspotMouse;
                frame.m_rcHotspot = {20, 10, 80, 50};
                frame.m_bHotspotRectExact = 1;
                frame.m_bIgnoreClick = 1;
                frame.m_bBubbleOnHover = 1;
                frame.m_bSpeak = 1;
                edit(frame);
            }
        }
        ASSERT_TRUE(m_pRec->Finish());
    }

    SPublished PublishMovie(const std::function<void(CPublishSettings&)>& edit = {}) {
        return Publish(*m_pRec, m_Prompter, m_Dir.File("speech movie #1"),
                       [&](CPublishSettings& s) {
                           s.m_bCreateWebPage = false;
                           s.m_strTempFolder = m_Dir.Path().string();
                           if (edit) {
                               edit(s);
                           }
                       });
    }

    SBubbleSounds Sounds(const SPublished& pub) {
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ExpectCleanParse(parsed);
        return ReadBubbleSounds(parsed.json["tags"].toArray());
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
    std::unique_ptr<CMemoryRecording> m_pRec;
};

TEST_F(BubbleSpeechMovieTest, HoverShowsAndSpeaksTheBubbleAndLeavingStopsIt) {
    Record([](CFrameInfo& f) { f.m_pSpeech = u"Save <emph>now</emph>"; });
    const SPublished pub = PublishMovie([](CPublishSettings& s) {
        s.m_sound.nRateIndex = 2;
        s.m_sound.nAdpcmBits = 3;
    });
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const SBubbleSounds sounds = Sounds(pub);
    ASSERT_EQ(sounds.definitions.size(), 1u);
    const QJsonObject& sound = sounds.definitions[0];
    EXPECT_TRUE(sounds.definedBeforeBubble);
    EXPECT_EQ(sound["format"].toInt(), 1);
    EXPECT_EQ(sound["soundRate"].toInt(), 22000);
    EXPECT_EQ(sound["soundType"].toInt(), 0);
    // Two spoken words last well over a third of a second and less than five seconds.
    EXPECT_GT(sound["sampleCount"].toInt(), 22050 / 3);
    EXPECT_LT(sound["sampleCount"].toInt(), 22050 * 5);
    // 3-bit codes: about three eighths of a byte per sample.
    const int bytes = sound["data"].toObject()["bytes"].toInt();
    EXPECT_NEAR(double(bytes) / sound["sampleCount"].toInt(), 3.0 / 8, 0.01);
    const int id = sound["id"].toInt();
    EXPECT_EQ(sounds.starts, (std::vector<SSoundStart>{{0, id, true}, {1, id, false}}));

    // The player takes the movie: after the start button (a movie with sound waits for it), the
    // pointer over the hotspot plays the bubble timeline, which shows the bubble and starts the
    // speech.
    const std::string shots = m_Dir.File("shots");
    const SJudgeRun rendered =
        CSwfJudges::Render(pub.movie, shots, "1.50,2.00", {"80,60@0.30", "50,30@1.70"});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ(BubblePixels(shots + "/shot-1.50.png"), 0) << "hidden before the pointer comes";
    EXPECT_GT(BubblePixels(shots + "/shot-2.00.png"), 100) << "shown while the pointer is over";
}

TEST_F(BubbleSpeechMovieTest, OnlyBubblesThatShowOnHoverAndAreSpokenGetASound) {
    const struct {
        const char* name;
        std::function<void(CFrameInfo&)> edit;
        bool speakAll;  // "Speak annotated text"
        size_t sounds;
    } cases[] = {
        {"spoken on hover", [](CFrameInfo&) {}, false, 1},
        {"not spoken", [](CFrameInfo& f) { f.m_bSpeak = 0; }, false, 0},
        {"every bubble spoken", [](CFrameInfo& f) { f.m_bSpeak = 0; }, true, 1},
        // A bubble shown with its frame speaks in the soundtrack, not in its own timeline.
        {"not on hover", [](CFrameInfo& f) { f.m_bBubbleOnHover = 0; }, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record(c.edit);
        const SPublished pub =
            PublishMovie([&](CPublishSettings& s) { s.m_bSpeakText = c.speakAll; });
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        const SBubbleSounds sounds = Sounds(pub);
        EXPECT_EQ(sounds.definitions.size(), c.sounds);
        EXPECT_EQ(sounds.starts.size(), 2 * c.sounds);
    }
}

TEST_F(BubbleSpeechMovieTest, SpeechWithNothingToSayIsAPublishErrorAndTheMovieIsStillMade) {
    Record([](CFrameInfo& f) { f.m_pText = u"   "; });
    const SPublished pub = PublishMovie();
    EXPECT_NE(pub.results.strError.find("The talk bubble of frame 2 is not spoken"),
              std::string::npos)
        << pub.results.strError;
    const SBubbleSounds sounds = Sounds(pub);
    EXPECT_TRUE(sounds.definitions.empty());
    EXPECT_TRUE(sounds.starts.empty());
    // The speech file is gone.
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find("QLtemptalkbubble"), std::string::npos)
            << entry.path();
    }
}

}  // namespace
