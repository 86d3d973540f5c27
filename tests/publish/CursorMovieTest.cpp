// The cursor, click ring and click and key sounds in the movie, judged from outside: the
// structural parser reads the placements and sounds, the player shows the ring.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "project/model/CursorImage.h"
#include "project/stream/CursorLook.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr uint32_t kCursor = 7;
constexpr int kCursorSize = 12;

// A 12 x 12 arrow, black with a white inside; its hot spot is its tip at (1, 1).
CCursorImage Arrow() {
    CCursorImage image;
    image.m_hCursor = kCursor;
    image.m_nHotX = 1;
    image.m_nHotY = 1;
    image.m_pPixels.assign(kCursorSize * kCursorSize, kCursorPixelTransparent);
    for (int y = 1; y < 11; ++y) {
        for (int x = 1; x <= y && x < 8; ++x) {
            const bool edge = x == 1 || x == y || x == 7 || y == 10;
            image.m_pPixels[size_t(y) * kCursorSize + x] = edge ? 0x000000 : 0xFFFFFF;
        }
    }
    return image;
}

// A grey screen; every frame shows the cursor of the table.
class CCursorRecording {
public:
    explicit CCursorRecording(const std::string& dir) : m_rec(dir, kW, kH) {
        m_rec.Fill(0, 0, kW - 1, kH - 1, 0x808080);
        CCursorImageTable& table = m_rec.Project().m_CursorImages;
        table.m_bPresent = true;
        table.m_nWidth = kCursorSize;
        table.m_nHeight = kCursorSize;
        table.Add(Arrow());
    }

    // A frame of `duration` 1/100 s with the cursor moving from (x, y) to (endX, endY); the
    // screen changes only in the first frame and where `change` says.
    CFrameInfo& Frame(int x, int y, int endX, int endY, int32_t duration, bool change = false) {
        if (m_bFirst || change) {
            m_rec.Fill(0, 0, 3, 3, m_bFirst ? 0x808080 : 0x102030 + uint32_t(m_nChanges++));
        }
        CFrameInfo& frame = m_bFirst ? m_rec.Capture(0, 0, kW - 1, kH - 1, duration)
                                     : m_rec.Capture(0, 0, 3, 3, duration);
        m_bFirst = false;
        frame.m_hCursor = kCursor;
        frame.m_bCursorFromTable = 1;
        frame.m_nCursorX = x;
        frame.m_nCursorY = y;
        frame.m_nCursorEndX = int16_t(endX);
        frame.m_nCursorEndY = int16_t(endY);
        return frame;
    }

    CMemoryRecording& Recording() { return m_rec; }

private:
    CMemoryRecording m_rec;
    bool m_bFirst = true;
    int m_nChanges = 0;
};

// One tag of the main timeline with the movie frame it is in.
struct STagAt {
    int frame;
    QJsonObject tag;
};

std::vector<STagAt> MainTags(const QJsonArray& tags) {
    std::vector<STagAt> out;
    int frame = 0;
    for (const QJsonValue& value : tags) {
        const QJsonObject tag = value.toObject();
        if (tag["kind"].toString() == "ShowFrame") {
            ++frame;
        } else {
            out.push_back({frame, tag});
        }
    }
    return out;
}

// Every position the cursor bitmap takes, as (movie frame, x, y) in pixels, from its first
// placement and the moves of its depth.
std::vector<std::array<int, 3>> CursorPath(const QJsonArray& tags, int cursorDepth) {
    std::vector<std::array<int, 3>> path;
    for (const STagAt& t : MainTags(tags)) {
        if (t.tag["kind"].toString() == "PlaceObject" && t.tag["depth"].toInt() == cursorDepth) {
            const QJsonObject m = t.tag["matrix"].toObject();
            path.push_back({t.frame, m["tx"].toInt() / 20, m["ty"].toInt() / 20});
        }
    }
    return path;
}

// The depth of the bitmap placed first at (x, y).
int DepthPlacedAt(const QJsonArray& tags, int x, int y) {
    for (const STagAt& t : MainTags(tags)) {
        const QJsonObject m = t.tag["matrix"].toObject();
        if (t.tag["kind"].toString() == "PlaceObject" && m["tx"].toInt() == x * 20 &&
            m["ty"].toInt() == y * 20) {
            return t.tag["depth"].toInt();
        }
    }
    return -1;
}

class CursorMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = CSwfJudges::Missing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }
    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
};

// The cursor moves from (100, 100) to (160, 130): over 500 ms in steps of (12, 6), over 1000 ms
// not at all, and back left and up over 500 ms in steps of (-12, -6).
TEST_F(CursorMovieTest, AShortMoveIsInterpolatedInEveryDirectionAndALongOneIsNot) {
    CCursorRecording rec(m_Dir.Path().string());
    rec.Frame(100, 100, 160, 130, 50, true);
    rec.Frame(160, 130, 100, 100, 50, true);
    rec.Frame(100, 100, 160, 130, 100, true);
    rec.Frame(160, 130, 160, 130, 50, true);
    ASSERT_TRUE(rec.Recording().Finish());
    const SPublished pub = Publish(rec.Recording(), m_Prompter, m_Dir.File("motion"));
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
    ExpectCleanParse(parsed);
    const QJsonArray tags = parsed.json["tags"].toArray();
    const int depth = DepthPlacedAt(tags, 100, 100);
    ASSERT_GE(depth, 0);
    const std::vector<std::array<int, 3>> path = CursorPath(tags, depth);
    ASSERT_FALSE(path.empty());
    const int f0 = path[0][0];
    const std::vector<std::array<int, 3>> expected = {
        {f0, 100, 100},     {f0 + 1, 112, 106}, {f0 + 2, 124, 112},  {f0 + 3, 136, 118},
        {f0 + 4, 148, 124}, {f0 + 5, 160, 130}, {f0 + 6, 148, 124},  {f0 + 7, 136, 118},
        {f0 + 8, 124, 112}, {f0 + 9, 112, 106}, {f0 + 10, 100, 100}, {f0 + 20, 160, 130},
    };
    EXPECT_EQ(path, expected);
    // One placement whose moves keep its depth: a long movie does not use up depths.
    int placements = 0;
    for (const STagAt& t : MainTags(tags)) {
        placements += t.tag["depth"].toInt() == depth && !t.tag["move"].toBool() &&
                              t.tag["kind"].toString() == "PlaceObject"
                          ? 1
                          : 0;
    }
    EXPECT_EQ(placements, 1);
}

// Frames in which only the cursor moves, each shorter than a movie frame, share movie frames:
// the movie lasts as long as the recording.
TEST_F(CursorMovieTest, CursorOnlyFramesKeepTheRecordedPace) {
    CCursorRecording rec(m_Dir.Path().string());
    int32_t recorded = 0;
    rec.Frame(10, 10, 10, 10, 50);
    recorded += 50;
    for (int i = 0; i < 60; ++i) {
        // 20 moves a second, as a mouse is sampled.
        rec.Frame(10 + i * 4, 10 + i * 2, 14 + i * 4, 12 + i * 2, 5);
        recorded += 5;
    }
    rec.Frame(250, 130, 250, 130, 100, true);
    recorded += 100;
    ASSERT_TRUE(rec.Recording().Finish());
    const SPublished pub = Publish(rec.Recording(), m_Prompter, m_Dir.File("pace"));
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const double movieSeconds = pub.results.nFrameCount / 10.0;
    EXPECT_NEAR(movieSeconds / (recorded / 100.0), 1.0, 0.05)
        << pub.results.nFrameCount << " movie frames for " << recorded << " 1/100 s";

    const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
    ExpectCleanParse(parsed);
    const QJsonArray tags = parsed.json["tags"].toArray();
    const std::vector<std::array<int, 3>> path = CursorPath(tags, DepthPlacedAt(tags, 10, 10));
    ASSERT_GE(path.size(), 25u);
    // Each movie frame shows the cursor at most once, further along each time.
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_GT(path[i][0], path[i - 1][0]);
        EXPECT_GE(path[i][1], path[i - 1][1]);
    }
    EXPECT_EQ(path.back()[1], 250);
}

// Mouse-down and mouse-up in one frame: the ring at the hot spot, the down sound at the frame's
// start and the up sound three movie frames later; in a video export the frames are marked
// instead. Forty key presses use all four key sounds.
TEST_F(CursorMovieTest, ClickAndKeySoundsStartWhereTheyBelong) {
    CCursorRecording rec(m_Dir.Path().string());
    rec.Frame(40, 40, 40, 40, 50);
    CFrameInfo& click = rec.Frame(60, 50, 60, 50, 100, true);
    click.m_bClickDown = 1;
    click.m_bClickUp = 1;
    for (int i = 0; i < 40; ++i) {
        CFrameInfo& key = rec.Frame(60, 50, 60, 50, 30, true);
        (i % 2 == 0 ? key.m_bKeyDown : key.m_bKeyUp) = 1;
    }
    ASSERT_TRUE(rec.Recording().Finish());
    const auto sounds = [](CPublishSettings& s) {
        s.m_bClickSound = true;
        s.m_bKeySound = true;
        s.m_nClickSize = 4;
    };
    const SPublished pub = Publish(rec.Recording(), m_Prompter, m_Dir.File("sounds"), sounds);
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
    ExpectCleanParse(parsed);
    const std::vector<STagAt> tags = MainTags(parsed.json["tags"].toArray());

    int ringFrame = -1;
    int ringDepth = -1;
    std::vector<std::pair<int, int>> starts;  // (frame, sound id)
    std::set<int> defined;
    for (const STagAt& t : tags) {
        const QString kind = t.tag["kind"].toString();
        if (kind == "PlaceObject" && t.tag["name"].toString() == "mouseflash") {
            ringFrame = t.frame;
            ringDepth = t.tag["depth"].toInt();
            const QJsonObject m = t.tag["matrix"].toObject();
            EXPECT_EQ(m["tx"].toInt(), (60 + 1) * 20);
            EXPECT_EQ(m["ty"].toInt(), (50 + 1) * 20);
        } else if (kind == "StartSound") {
            starts.emplace_back(t.frame, t.tag["soundId"].toInt());
        } else if (kind == "DefineSound") {
            defined.insert(t.tag["id"].toInt());
        }
    }
    ASSERT_GE(ringFrame, 0);
    bool removed = false;
    for (const STagAt& t : tags) {
        if (t.tag["kind"].toString() == "RemoveObject" && t.tag["depth"].toInt() == ringDepth) {
            EXPECT_EQ(t.frame, ringFrame + 5);
            removed = true;
        }
    }
    EXPECT_TRUE(removed);
    ASSERT_GE(starts.size(), 42u);
    EXPECT_EQ(starts[0].first, ringFrame);
    EXPECT_EQ(starts[1].first, ringFrame + 3);
    EXPECT_NE(starts[0].second, starts[1].second);
    std::set<int> keySounds;
    for (size_t i = 2; i < starts.size(); ++i) {
        keySounds.insert(starts[i].second);
    }
    EXPECT_EQ(keySounds.size(), 4u);
    EXPECT_EQ(defined.size(), 6u);

    const SPublished video =
        Publish(rec.Recording(), m_Prompter, m_Dir.File("video"), [&](CPublishSettings& s) {
            sounds(s);
            s.m_bVideoExport = true;
        });
    ASSERT_TRUE(video.results.strError.empty()) << video.results.strError;
    const SJudgeRun videoParsed = CSwfJudges::Parse(video.movie);
    const QJsonArray videoTags = videoParsed.json["tags"].toArray();
    int soundTags = 0;
    for (const STagAt& t : MainTags(videoTags)) {
        soundTags += t.tag["kind"].toString() == "StartSound" ? 1 : 0;
    }
    EXPECT_EQ(soundTags, 0);
    const std::vector<QString> pushed = PushedTexts(videoTags);
    for (const char* mark :
         {"/control:down_click", "/control:up_click", "/control:keyboard_click"}) {
        // The opening frame sets each to "0"; the marks set them to "1".
        EXPECT_GE(std::count(pushed.begin(), pushed.end(), QString(mark)), mark[9] == 'k' ? 41 : 2)
            << mark;
    }
}

// The ring shows at the click point while it grows and is gone after "Click size" frames.
TEST_F(CursorMovieTest, TheClickRingIsDrawnAndGone) {
    CCursorRecording rec(m_Dir.Path().string());
    rec.Frame(40, 40, 40, 40, 100);
    CFrameInfo& click = rec.Frame(150, 100, 150, 100, 200, true);
    click.m_bClickDown = 1;
    ASSERT_TRUE(rec.Recording().Finish());
    const SPublished pub =
        Publish(rec.Recording(), m_Prompter, m_Dir.File("ring"), [](CPublishSettings& s) {
            s.m_nClickSize = 8;
            s.m_cursor.crColor = 0x0000FF;  // red
            s.m_cursor.bDisplay = false;
        });
    ASSERT_TRUE(pub.results.strError.empty()) << pub.results.strError;
    // The click frame starts at 1 s; at 10 frames a second the ring grows until 1.8 s.
    const std::string shots = m_Dir.File("shots");
    const SJudgeRun rendered = CSwfJudges::Render(pub.movie, shots, "1.55,2.50");
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const QImage during(QString::fromStdString(shots + "/shot-1.55.png"));
    const QImage after(QString::fromStdString(shots + "/shot-2.50.png"));
    ASSERT_FALSE(during.isNull());
    ASSERT_FALSE(after.isNull());
    const QRgb centre = during.pixel(151, 101);
    EXPECT_GT(qRed(centre), qGreen(centre) + 40) << std::hex << centre;
    const QRgb gone = after.pixel(151, 101);
    EXPECT_LE(std::abs(qRed(gone) - 0x80) + std::abs(qGreen(gone) - 0x80), 4) << std::hex << gone;
}

// Cursor bitmaps and the rules of where a frame shows them, without a movie.
TEST(CursorLook, AFullyTransparentCursorGivesAnInvisibleShadowAndHalo) {
    CCursorImage image;
    image.m_pPixels.assign(kCursorSize * kCursorSize, kCursorPixelTransparent);
    const SCursorBitmapSet set =
        BuildCursorBitmaps(image, kCursorSize, kCursorSize, {.bHighlight = true, .bShadow = true});
    ASSERT_EQ(set.shadow.pixels.size(), size_t(kCursorSize * kCursorSize));
    ASSERT_EQ(set.halo.nWidth, kCursorSize + 2 * set.nHaloRadius);
    for (const auto* bitmap : {&set.cursor, &set.shadow, &set.halo}) {
        EXPECT_TRUE(std::all_of(bitmap->pixels.begin(), bitmap->pixels.end(),
                                [](uint32_t p) { return (p >> 24) == 0; }));
    }
}

TEST(CursorLook, ShadowAndHaloFollowTheOpaquePixels) {
    CCursorImage image;
    image.m_pPixels.assign(kCursorSize * kCursorSize, kCursorPixelTransparent);
    image.m_pPixels[5 * kCursorSize + 5] = kCursorPixelInvert;
    const SCursorBitmapSet set = BuildCursorBitmaps(
        image, kCursorSize, kCursorSize, {.bHighlight = true, .bShadow = true, .crColor = 0xFF});
    // The inverting pixel is opaque white; its shadow covers the 5 x 5 square around it.
    EXPECT_EQ(set.cursor.pixels[5 * kCursorSize + 5], 0xFFFFFFFFu);
    EXPECT_EQ(set.shadow.pixels[3 * kCursorSize + 3] >> 24, 4u);
    EXPECT_EQ(set.shadow.pixels[2 * kCursorSize + 5] >> 24, 0u);
    // The halo of one pixel is strongest on it and red ("Color" 0x0000FF).
    const int r = set.nHaloRadius;
    EXPECT_EQ(r, (kCursorSize + kCursorSize) / 3);
    const uint32_t centre = set.halo.pixels[size_t(5 + r) * set.halo.nWidth + 5 + r];
    EXPECT_EQ(centre & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(centre >> 24, 1u);  // (d - 0) / d, truncated
}

TEST(CursorLook, TheFrameDecidesWhatShows) {
    CCursorImageTable table;
    table.m_bPresent = true;
    table.m_nWidth = kCursorSize;
    table.m_nHeight = kCursorSize;
    table.Add(Arrow());
    struct SCase {
        const char* name;
        void (*setup)(CFrameInfo&, SCursorLookSettings&);
        bool cursor, shadow, halo;
    };
    const SCase cases[] = {
        {"all on", [](CFrameInfo&, SCursorLookSettings&) {}, true, true, true},
        {"display off", [](CFrameInfo&, SCursorLookSettings& s) { s.bDisplay = false; }, false,
         false, false},
        {"hidden mouse", [](CFrameInfo& f, SCursorLookSettings&) { f.m_bMouseHidden = 1; }, false,
         false, false},
        {"not shown, no hidden activity",
         [](CFrameInfo& f, SCursorLookSettings&) { f.m_bCursorNotShown = 1; }, false, false, false},
        {"not shown, hidden activity: the halo alone",
         [](CFrameInfo& f, SCursorLookSettings& s) {
             f.m_bCursorNotShown = 1;
             s.bHiddenActivity = true;
         },
         false, false, true},
        {"hotspot waits", [](CFrameInfo& f, SCursorLookSettings&) { f.m_bHotspot = 1; }, false,
         false, false},
        {"hotspot shows the mouse",
         [](CFrameInfo& f, SCursorLookSettings&) {
             f.m_bHotspot = 1;
             f.m_bShowMouse = 1;
         },
         true, true, true},
        {"hotspot ignores clicks",
         [](CFrameInfo& f, SCursorLookSettings&) {
             f.m_bHotspot = 1;
             f.m_bIgnoreClick = 1;
         },
         true, true, true},
        {"not in the table", [](CFrameInfo& f, SCursorLookSettings&) { f.m_hCursor = 99; }, false,
         false, false},
    };
    for (const SCase& c : cases) {
        CFrameInfo frame;
        frame.m_hCursor = kCursor;
        frame.m_bCursorFromTable = 1;
        frame.m_nCursorX = 30;
        frame.m_nCursorY = 40;
        SCursorLookSettings settings{.bHighlight = true, .bShadow = true};
        c.setup(frame, settings);
        const SCursorShown shown = CursorShownIn(frame, table, settings);
        EXPECT_EQ(shown.Any() && shown.bCursor, c.cursor) << c.name;
        EXPECT_EQ(shown.Any() && shown.bShadow, c.shadow) << c.name;
        EXPECT_EQ(shown.Any() && shown.bHalo, c.halo) << c.name;
    }
}

}  // namespace
