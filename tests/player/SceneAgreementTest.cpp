// A recording with talk bubbles of every style, hotspots of every style drawn in the movie, the
// chapter index, a click ring and two segments, published with the control bar in two schemes:
// the own player's frames agree with the outside player's at chosen times, and a click on a
// waiting hotspot, a seek on the bar's track into the second segment and a chapter entry lead
// both to the same frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/bubble/BubbleGui.h"
#include "publish/PublishSettings.h"
#include "tests/player/PictureCompare.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFps = 10;
// The hotspot that waits for a click, and where it sits.
constexpr uint32_t kWaitingFrame = 20;
constexpr int kWaitX = 150, kWaitY = 110;

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

int RunLogged(const std::vector<std::string>& args, const std::string& log) {
    return WaitForExit(SpawnProgramTo(args, {}, log), 300);
}

std::string Seconds(double t) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", t);
    return text;
}

// 1 s frames on a soft check pattern of a colour of their own; the "Image" hotspot's picture
// is written into `dir`.
void Scene(CMemoryRecording& rec, const std::string& dir) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(220, 30, 30));
    const std::string picture = dir + "/pointer #1.png";
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t colour = 0x204060u + 0x0B0503u * i;
        rec.Paint(0, 0, kW - 1, kH - 1, [colour](int x, int y) {
            return ((x / 16 + y / 16) % 2) ? colour : (colour & 0xE0E0E0);
        });
        CFrameInfo& f = rec.Capture(0, 0, kW - 1, kH - 1, 100);
        f.m_nRecordedDuration = 100;
        if (i < 7) {
            f.m_pText = u"Step " + std::u16string(1, char16_t(u'1' + i)) + u": open the menu";
            f.m_pFormat = std::u16string();
            f.m_nBubbleX = 60 + int(i) * 6;
            f.m_nBubbleY = 50;
            f.m_nBubbleStyle = uint8_t(i);
            f.m_crBubble = 0x80FFFF;
            f.m_crText = 0x800000;
            f.m_crShadow = 0x808080;
            f.m_nPointerX = i < 4 ? 30 : kNoPointer;
            f.m_nPointerY = 200;
        } else if (i < 19) {
            f.m_bHotspot = 1;
            f.m_crHotspot = 0x0000FF;
            f.m_nHotspotThickness = 4;
            f.m_nHotspotLevel = 80;
            f.m_nHotspotStyle = uint8_t(i - 7);
            f.m_rcHotspot = {100, 80, 220, 160};
            f.m_pszHotspotImage = picture;
            f.m_nImageWidthPct = 100;
            f.m_nImageHeightPct = 100;
        }
        if (i == 3 || i == 12) {
            f.m_pChapter = i == 3 ? u"Bubbles" : u"Hotspots";
        }
        if (i == 19) {
            f.m_bClickDown = 1;
            f.m_nCursorX = 200;
            f.m_nCursorY = 120;
        }
        if (i == kWaitingFrame) {
            f.m_bHotspot = 1;
            f.m_nHotspotStyle = kHotspotMouse;
            f.m_rcHotspot = {kWaitX - 30, kWaitY - 20, kWaitX + 30, kWaitY + 20};
            f.m_bHotspotGoto = 1;
            f.m_nHotspotGotoFrame = 23;
            f.m_nDuration = 0;
        }
    }
    // The movie is cut after frame 16: the second segment starts with the hotspots' last ones.
    rec.Project().FrameAt(15)->m_bResync = 1;
}

class SceneAgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(EnsureBubbleGui());
    }

    // The own player's frame k as a picture, written once.
    QImage Own(const std::string& movie, int k, const std::vector<std::string>& extra = {}) {
        std::string name = movie + "-" + std::to_string(k);
        for (const std::string& e : extra) {
            name += "-" + e;
        }
        const std::string png = name + ".png";
        if (!std::filesystem::exists(png)) {
            std::vector<std::string> args = {QUILLO_CLI,        "play",  movie, "--frame",
                                             std::to_string(k), "--png", png};
            args.insert(args.end(), extra.begin(), extra.end());
            EXPECT_EQ(RunLogged(args, png + ".log"), 0) << ReadText(png + ".log");
        }
        return QImage(QString::fromStdString(png));
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
};

// Tolerance: as for the example project, a pixel agrees within 24 per channel, at most 3% of a
// frame's pixels may disagree, and the best of frames k-1, k, k+1 counts.
TEST_F(SceneAgreementTest, BubblesHotspotsIndexAndSegmentsInTwoSchemes) {
    CMemoryRecording rec(m_Dir.Path().string(), kW, kH);
    Scene(rec, m_Dir.Path().string());
    ASSERT_TRUE(rec.Finish());
    struct SScheme {
        const char* name;
        int32_t style;
        std::array<uint32_t, 6> colours;
    };
    const SScheme schemes[] = {
        {"glass", 7, {0xFFFFFF, 0x000000, 0x000000, 0xFF8080, 0xFF5A5A, 0x000000}},
        {"flat", 2, {0x000000, 0x404040, 0xE0E0E0, 0x80FF80, 0x40C040, 0xC0C0C0}},
    };
    // Movie frames: bubbles 1-70 (each one's text shown late in its second), hotspots 71-190,
    // the click ring around 191, the waiting frame.
    const std::vector<int> chosen = {8,   18,  28,  38,  48,  58,  68,  76,  86,  96,
                                     106, 116, 136, 146, 156, 166, 176, 186, 193, 203};
    for (const SScheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        const SPublished pub =
            Publish(rec, m_Prompter, m_Dir.File(scheme.name), [&](CPublishSettings& s) {
                s.m_nFrameRate = kFps;
                s.m_bCreateWebPage = false;
                s.m_bControlBar = true;
                s.m_bChapterIndex = true;
                s.m_bClickSound = false;
                s.m_nControlBarStyle = scheme.style;
                s.m_crControlBar = scheme.colours;
            });
        ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        std::string times;
        for (const int k : chosen) {
            times += (times.empty() ? "" : ",") + Seconds((k + 0.5) / kFps);
        }
        const SJudgeRun rendered =
            CSwfJudges::Render(pub.movie, m_Dir.File(std::string(scheme.name) + "-ruffle"), times);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        const QJsonArray shots = rendered.json["shots"].toArray();
        ASSERT_EQ(shots.size(), qsizetype(chosen.size()));
        for (size_t i = 0; i < chosen.size(); ++i) {
            const QImage outside(shots[qsizetype(i)].toObject()["path"].toString());
            SDiff best;
            for (int k = chosen[i] - 1; k <= chosen[i] + 1; ++k) {
                const SDiff diff = Compare(Own(pub.movie, k), outside);
                best = diff.share < best.share ? diff : best;
            }
            EXPECT_LT(best.share, kMaxDifferingShare)
                << "frame " << chosen[i] << ": " << best.share * 100 << "% of pixels differ, worst "
                << best.worst;
        }
    }
}

TEST_F(SceneAgreementTest, ClickOnAWaitingHotspotGivesTheSameFrame) {
    CMemoryRecording rec(m_Dir.Path().string(), kW, kH);
    Scene(rec, m_Dir.Path().string());
    ASSERT_TRUE(rec.Finish());
    const SPublished pub = Publish(rec, m_Prompter, m_Dir.File("wait"), [](CPublishSettings& s) {
        s.m_nFrameRate = kFps;
        s.m_bCreateWebPage = false;
        s.m_bControlBar = false;
    });
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    // The hotspot's frame starts at 20 s; both players wait there until the click at 23 s,
    // which goes to the last frame; frame 240 (24 s) is compared.
    const int clickFrame = 230, shownFrame = 240;
    const std::string at = std::to_string(kWaitX) + "," + std::to_string(kWaitY);
    const SJudgeRun rendered =
        CSwfJudges::Render(pub.movie, m_Dir.File("wait-ruffle"), Seconds(shownFrame / double(kFps)),
                           {at + "@" + Seconds(clickFrame / double(kFps))});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const QImage outside(rendered.json["shots"].toArray()[0].toObject()["path"].toString());
    const SDiff clicked = Compare(
        Own(pub.movie, shownFrame, {"--click", at + "@" + std::to_string(clickFrame)}), outside);
    EXPECT_LT(clicked.share, kMaxDifferingShare)
        << clicked.share * 100 << "% of pixels differ, worst " << clicked.worst;
    // Without the click the own player still waits on the hotspot's frame, which differs.
    const SDiff waiting = Compare(Own(pub.movie, shownFrame), outside);
    EXPECT_GT(waiting.share, clicked.share + 0.1);
}

// The bar's seek track and the chapter index move both players to the same frame: a click on
// the track at 5/6 of its length seeks into the second segment, a click on the index's second
// entry goes to its chapter.
TEST_F(SceneAgreementTest, SeekAndChapterEntryGiveTheSameFrame) {
    CMemoryRecording rec(m_Dir.Path().string(), kW, kH);
    Scene(rec, m_Dir.Path().string());
    ASSERT_TRUE(rec.Finish());
    const SPublished pub = Publish(rec, m_Prompter, m_Dir.File("seek"), [](CPublishSettings& s) {
        s.m_nFrameRate = kFps;
        s.m_bCreateWebPage = false;
        s.m_bControlBar = true;
        s.m_bChapterIndex = true;
    });
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const int clickFrame = 20, shownFrame = 30;
    for (const std::string at : {"200,274", "35,224"}) {
        SCOPED_TRACE(at);
        const SJudgeRun rendered = CSwfJudges::Render(
            pub.movie, m_Dir.File("seek-ruffle-" + at), Seconds((shownFrame + 0.5) / kFps),
            {at + "@" + Seconds((clickFrame + 0.5) / kFps)});
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        const QImage outside(rendered.json["shots"].toArray()[0].toObject()["path"].toString());
        SDiff best;
        for (int k = shownFrame - 1; k <= shownFrame + 1; ++k) {
            const SDiff diff = Compare(
                Own(pub.movie, k, {"--click", at + "@" + std::to_string(clickFrame)}), outside);
            best = diff.share < best.share ? diff : best;
        }
        EXPECT_LT(best.share, kMaxDifferingShare)
            << best.share * 100 << "% of pixels differ, worst " << best.worst;
        // Without the click the own player's frame would not agree: the click made the match.
        // (The chapter's first frame shares most of its picture with frame 30.)
        const SDiff unclicked = Compare(Own(pub.movie, shownFrame), outside);
        EXPECT_GT(unclicked.share, kMaxDifferingShare);
        std::fprintf(stderr, "%s: clicked %.3f%%, unclicked %.3f%%\n", at.c_str(), best.share * 100,
                     unclicked.share * 100);
    }
}

}  // namespace
