// The published movie's control bar worked in the web player as a viewer works it: its buttons
// step, pause and play the movie, the thumb dragged along the track seeks, also into the second
// segment of a movie cut in two. Every frame of the test movie shows its number in seven black
// or white squares, so a screenshot tells which frame is on the stage.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/LocalHttpServer.h"
#include "publish/controlbar/BarLayout.h"
#include "publish/controlbar/BarSizing.h"
#include "publish/controlbar/StartButton.h"
#include "publish/package/PackageText.h"
#include "publish/package/PublishedPage.h"
#include "settings/ControlScheme.h"
#include "tests/publish/PageCheck.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 320;
constexpr int kH = 120;
constexpr int kFrames = 100;
constexpr int kBits = 7;

// The squares get colours of their own in every frame, so that no frame's picture repeats an
// earlier one.
void DrawNumber(CMemoryRecording& rec, int number) {
    for (int i = 0; i < kBits; ++i) {
        const bool on = ((number >> i) & 1) != 0;
        const uint32_t shade = uint32_t(number);
        rec.Fill(10 + 20 * i, 10, 25 + 20 * i, 25, on ? shade : 0xFFFFFF - shade);
    }
}

bool Near(QRgb pixel, uint32_t colour) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 8) {
            return false;
        }
    }
    return true;
}

int ReadNumber(const fs::path& shot) {
    const QImage image(QString::fromStdString(shot.string()));
    if (image.isNull()) {
        return -1;
    }
    int number = 0;
    for (int i = 0; i < kBits; ++i) {
        if (qGray(image.pixel(18 + 20 * i, 18)) < 128) {
            number |= 1 << i;
        }
    }
    return number;
}

// The viewer's steps, run by BarDrive.mjs; returns the frame number each shot shows.
std::map<std::string, int> Drive(const std::string& url, const fs::path& dir,
                                 const std::vector<std::string>& steps) {
    const SPageRun run = DrivePage(url, dir, steps);
    const QJsonObject& json = run.json;
    const std::string text = QJsonDocument(json).toJson().toStdString();
    EXPECT_EQ(run.exitCode, 0) << text;
    EXPECT_TRUE(json["focused"].toBool()) << text;
    // With QUILLO_KEEP_SHOTS set, the screenshots are copied there for a look.
    if (const char* keep = std::getenv("QUILLO_KEEP_SHOTS")) {
        std::error_code ec;
        fs::create_directories(fs::path(keep) / dir.filename(), ec);
        fs::copy(dir, fs::path(keep) / dir.filename(),
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    }
    std::map<std::string, int> shown;
    for (const QJsonValue& name : json["shots"].toArray()) {
        const std::string n = name.toString().toStdString();
        shown[n] = ReadNumber(dir / (n + ".png"));
    }
    return shown;
}

// A scheme colour (0x00BBGGRR) as an image's pixel value.
QRgb RgbOf(uint32_t ref) {
    return qRgb(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

// Pixels of the bar's place `rc` (bar pixels; the bar lies below a picture `top` pixels tall)
// that stand out from the panel: a channel at least 60 apart from the panel's.
int StandingOut(const QImage& shot, const SBarRect& rc, int top, uint32_t panel) {
    int count = 0;
    for (int y = top + rc.y; y < top + rc.y + rc.h && y < shot.height(); ++y) {
        for (int x = rc.x; x < rc.x + rc.w && x < shot.width(); ++x) {
            if (Worst(shot.pixel(x, y), RgbOf(panel)) >= 60) {
                ++count;
            }
        }
    }
    return count;
}

// Whether the button at `rc` shows the pause symbol: its two bars leave the symbol's middle to
// the face, where the play triangle covers it.
bool ShowsPause(const QImage& shot, const SBarRect& rc, int top, int symbolSize) {
    const int side = SymbolSide(rc, symbolSize);
    const int left = rc.x + (rc.w - side) / 2;
    const int y = top + rc.y + rc.h / 2;
    const QRgb middle = shot.pixel(left + side / 2, y);
    const QRgb bar = shot.pixel(left + side * 31 / 100, y);
    return Worst(middle, bar) > 60;
}

class ControlBarPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        const SBarSize size = SizeBar(kW, kDefaultBarStyle, true);
        m_layout = LayoutBar(kW, size, {.bInfo = false, .bTime = true}, 32);
    }

    // A movie of 100 frames of a tenth of a second each; frame `resync` starts a new segment.
    // `editSettings` changes the settings further, `editFrame` frame k (1-based); `name` names
    // the movie.
    std::string PublishNumbered(int resync, int width = kW, int height = kH,
                                bool startButton = false,
                                const std::function<void(CPublishSettings&)>& editSettings = {},
                                const std::function<void(int, CFrameInfo&)>& editFrame = {},
                                const std::string& name = "") {
        CMemoryRecording rec(m_dir.Path().string(), width, height);
        rec.Fill(0, 0, width - 1, height - 1, 0x80C0E0);
        for (int k = 1; k <= kFrames; ++k) {
            DrawNumber(rec, k);
            CFrameInfo& frame = k == 1 ? rec.Capture(0, 0, width - 1, height - 1, 10)
                                       : rec.Capture(10, 10, 25 + 20 * (kBits - 1), 25, 10);
            frame.m_bResync = k == resync ? 1 : 0;
            if (editFrame) {
                editFrame(k, frame);
            }
        }
        EXPECT_TRUE(rec.Finish());
        const std::string base =
            "numbered " + std::to_string(resync) + " " + std::to_string(width) + " #" + name;
        const SPublished pub =
            Publish(rec, m_prompter, (m_dir.Path() / base).string(), [&](CPublishSettings& s) {
                s.m_bPlayButtonAtStart = startButton;
                s.m_bControlBar = true;
                s.m_bCreateWebPage = true;
                s.m_nFrameRate = 10;
                if (editSettings) {
                    editSettings(s);
                }
            });
        m_strError = pub.results.strError;
        if (!m_bErrorExpected) {
            EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        }
        // Fading or zooming in at the start adds frames before the first picture's.
        if (!m_bStartEffects) {
            EXPECT_EQ(pub.results.nFrameCount, uint32_t(kFrames));
        }
        std::string why;
        EXPECT_TRUE(m_server.Start(m_dir.Path(), PublishedSetFiles(m_dir.Path(), base), why))
            << why;
        return m_server.Address(UrlEscape(base + ".htm"));
    }

    // The thumb's centre when the movie shows `frame`, and a point on the track at `share` of its
    // travel, in player pixels.
    std::string ThumbAt(int frame) const {
        const int x = m_layout.thumb.x + m_layout.thumb.w / 2 +
                      m_layout.nTravel * (frame - 1) / (kFrames - 1);
        return std::to_string(x) + "," +
               std::to_string(kH + m_layout.thumb.y + m_layout.thumb.h / 2);
    }
    std::string TrackAt(double share) const {
        const int x = m_layout.thumb.x + m_layout.thumb.w / 2 + int(m_layout.nTravel * share);
        return std::to_string(x) + "," +
               std::to_string(kH + m_layout.thumb.y + m_layout.thumb.h / 2);
    }

    // A click on the bar's button, in the bar laid out as `layout` (the test movie's bar when
    // none is given).
    std::string Press(EBarButton kind, const SBarLayout* layout = nullptr) const {
        for (const auto& slot : (layout != nullptr ? *layout : m_layout).buttons) {
            if (slot.kind == kind) {
                return "click:" + std::to_string(slot.rc.x + slot.rc.w / 2) + "," +
                       std::to_string(kH + slot.rc.y + slot.rc.h / 2);
            }
        }
        return "missing button";
    }

    CTempDir m_dir;
    CScriptedPrompter m_prompter;
    CLocalHttpServer m_server;
    bool m_bErrorExpected = false;
    bool m_bStartEffects = false;
    std::string m_strError;  // of the last publish
    SBarLayout m_layout;
};

}  // namespace

TEST_F(ControlBarPlayTest, ButtonsStepPauseAndPlayTheMovie) {
    const std::string url = PublishNumbered(0);
    // Play pauses wherever the movie has got to; each previous then goes 5 frames back and stops at
    // the first frame, however near it starts.
    auto shown = Drive(url, m_dir.Path() / "buttons",
                       {"click:160,60",
                        "wait:0.25",
                        Press(kButtonPlay),
                        "wait:0.5",
                        "shot:paused",
                        "wait:0.5",
                        "shot:stillPaused",
                        Press(kButtonPrevious),
                        "wait:0.3",
                        "shot:previous1",
                        Press(kButtonPrevious),
                        "wait:0.3",
                        "shot:previous2",
                        Press(kButtonPrevious),
                        "wait:0.3",
                        "shot:previous3",
                        Press(kButtonNext),
                        "wait:0.3",
                        "shot:next",
                        Press(kButtonNext),
                        "wait:0.3",
                        "shot:nextAgain",
                        Press(kButtonPlay),
                        "wait:0.55",
                        "shot:playing",
                        "wait:0.5",
                        "shot:playingOn",
                        Press(kButtonPlay),
                        "wait:0.3",
                        "shot:pausedAgain",
                        "wait:0.5",
                        "shot:pausedStill"});
    ASSERT_GE(shown["paused"], 2);
    ASSERT_LE(shown["paused"], 12) << "the pause came late";
    EXPECT_EQ(shown["stillPaused"], shown["paused"]);
    int expected = shown["paused"];
    for (const char* shot : {"previous1", "previous2", "previous3"}) {
        expected = std::max(1, expected - 5);
        EXPECT_EQ(shown[shot], expected) << shot;
    }
    EXPECT_EQ(expected, 1);
    EXPECT_EQ(shown["next"], 6);
    EXPECT_EQ(shown["nextAgain"], 11);
    EXPECT_GT(shown["playing"], 11);
    EXPECT_GT(shown["playingOn"], shown["playing"] + 2);
    EXPECT_GE(shown["pausedAgain"], shown["playingOn"]);
    EXPECT_EQ(shown["pausedStill"], shown["pausedAgain"]);
}

TEST_F(ControlBarPlayTest, TheThumbSeeksAndNextStopsAtTheLastFrame) {
    const std::string url = PublishNumbered(0);
    auto shown = Drive(url, m_dir.Path() / "thumb",
                       {"click:160,60",
                        "wait:0.25",
                        Press(kButtonPlay),
                        "wait:0.3",
                        Press(kButtonPrevious),
                        "wait:0.2",
                        Press(kButtonPrevious),
                        "wait:0.2",
                        Press(kButtonPrevious),
                        "wait:0.2",
                        "drag:" + ThumbAt(1) + ">" + TrackAt(0.5),
                        "wait:0.3",
                        "shot:middle",
                        "wait:0.5",
                        "shot:middleStill",
                        "drag:" + ThumbAt(50) + ">" + TrackAt(1.2),
                        "wait:0.3",
                        "shot:end",
                        Press(kButtonPrevious),
                        "wait:0.3",
                        "shot:back",
                        Press(kButtonPlay),
                        "wait:0.3",
                        Press(kButtonPlay),
                        "wait:0.3",
                        "shot:nearEnd",
                        Press(kButtonNext),
                        "wait:0.3",
                        "shot:last"});
    EXPECT_NEAR(shown["middle"], 50, 2);
    EXPECT_EQ(shown["middleStill"], shown["middle"]);
    EXPECT_EQ(shown["end"], kFrames);
    EXPECT_EQ(shown["back"], kFrames - 5);
    EXPECT_GT(shown["nearEnd"], kFrames - 5);
    EXPECT_EQ(shown["last"], kFrames) << "next from frame " << shown["nearEnd"];
}

TEST_F(ControlBarPlayTest, SeekingIntoTheSecondSegmentPlaysFromThere) {
    const std::string url = PublishNumbered(40);
    std::vector<std::string> steps = {"click:160,60",
                                      "wait:0.25",
                                      Press(kButtonPlay),
                                      "wait:0.3",
                                      Press(kButtonPrevious),
                                      "wait:0.2",
                                      Press(kButtonPrevious),
                                      "wait:0.2",
                                      Press(kButtonPrevious),
                                      "wait:0.2",
                                      "drag:" + ThumbAt(1) + ">" + TrackAt(0.75),
                                      "wait:0.4",
                                      "shot:seeked",
                                      Press(kButtonPlay),
                                      "wait:0.5",
                                      "shot:playing",
                                      Press(kButtonPlay),
                                      "wait:0.3",
                                      "shot:paused"};
    // Back into the first segment, 45 frames before.
    for (int i = 0; i < 9; ++i) {
        steps.insert(steps.end(), {Press(kButtonPrevious), "wait:0.2"});
    }
    steps.push_back("shot:backInFirst");
    auto shown = Drive(url, m_dir.Path() / "segments", steps);
    EXPECT_NEAR(shown["seeked"], 75, 2);
    EXPECT_GT(shown["playing"], shown["seeked"] + 2);
    EXPECT_LE(shown["playing"], shown["seeked"] + 8);
    EXPECT_GE(shown["paused"], shown["playing"]);
    EXPECT_EQ(shown["backInFirst"], shown["paused"] - 45);
}

// The start button, in each of its three picture sizes, holds the movie on its first frame until
// it is clicked; then the movie plays.
TEST_F(ControlBarPlayTest, TheStartButtonHoldsTheMovieUntilClicked) {
    struct SCase {
        int width, height;
    };
    for (const SCase c : {SCase{300, 160}, SCase{400, 200}, SCase{700, 300}}) {
        const std::string url = PublishNumbered(0, c.width, c.height, true);
        const std::string centre = std::to_string(c.width / 2) + "," + std::to_string(c.height / 2);
        auto shown = Drive(url, m_dir.Path() / ("start" + std::to_string(c.width)),
                           {"wait:0.5", "shot:waiting", "wait:1", "shot:stillWaiting",
                            "click:" + centre, "wait:0.6", "shot:playing"});
        EXPECT_EQ(shown["waiting"], 1) << c.width;
        EXPECT_EQ(shown["stillWaiting"], 1) << c.width;
        EXPECT_GE(shown["playing"], 4) << c.width;
    }
}

// The start button waits over the movie's first picture, also when the movie fades or zooms in
// at its start: the viewer sees what the movie begins with, not an empty stage.
TEST_F(ControlBarPlayTest, TheStartButtonWaitsOverTheFirstPicture) {
    struct SCase {
        const char* name;
        bool fadeIn, zoomIn;
    };
    for (const SCase c : {SCase{"plain", false, false}, SCase{"fade in", true, false},
                          SCase{"zoom in", false, true}}) {
        m_bStartEffects = c.fadeIn || c.zoomIn;
        const std::string url = PublishNumbered(
            0, kW, kH, true,
            [&](CPublishSettings& s) {
                s.m_bFadeInStart = c.fadeIn;
                s.m_bZoomInStart = c.zoomIn;
            },
            {}, c.name);
        const fs::path dir = m_dir.Path() / ("startOver " + std::string(c.name));
        auto shown = Drive(url, dir,
                           {"wait:4", "shot:waiting", "wait:1", "shot:stillWaiting", "click:160,60",
                            "wait:0.6", "shot:playing"});
        EXPECT_EQ(shown["waiting"], 1) << c.name;
        EXPECT_EQ(shown["stillWaiting"], 1) << c.name;
        const QImage shot(QString::fromStdString((dir / "waiting.png").string()));
        ASSERT_FALSE(shot.isNull()) << c.name;
        // The picture's background beside the number, clear of the button in the middle.
        EXPECT_TRUE(Near(shot.pixel(20, kH - 20), 0x80C0E0)) << c.name;
        EXPECT_GE(shown["playing"], 4) << c.name;
    }
}

// With the page just opened and nothing clicked, the keys work the bar: Space pauses and plays,
// Left and Right step by a twentieth of the movie, and with "Stop/End" Delete stops.
TEST_F(ControlBarPlayTest, TheKeysPauseStepAndPlayWithoutAClickFirst) {
    for (const bool stopEnd : {false, true}) {
        const std::string url = PublishNumbered(
            0, kW, kH, false, [&](CPublishSettings& s) { s.m_bStopEnd = stopEnd; }, {},
            stopEnd ? "stop end" : "keys");
        std::vector<std::string> steps = {
            "wait:0.25",        "key:Space",      "wait:0.3",  "shot:paused", "wait:0.5",
            "shot:stillPaused", "key:ArrowRight", "wait:0.3",  "shot:next",   "key:ArrowLeft",
            "wait:0.3",         "shot:back",      "key:Space", "wait:0.6",    "shot:playing"};
        if (stopEnd) {
            steps.insert(steps.end(), {"key:Delete", "wait:0.3", "shot:stopped", "wait:0.5",
                                       "shot:stillStopped"});
        }
        auto shown = Drive(url, m_dir.Path() / (stopEnd ? "stopEnd" : "keys"), steps);
        const std::string what = stopEnd ? "with Stop/End" : "without Stop/End";
        ASSERT_GE(shown["paused"], 2) << what;
        ASSERT_LE(shown["paused"], 12) << what << ": Space did not pause";
        EXPECT_EQ(shown["stillPaused"], shown["paused"]) << what;
        EXPECT_EQ(shown["next"], shown["paused"] + 5) << what;
        EXPECT_EQ(shown["back"], shown["paused"]) << what;
        EXPECT_GT(shown["playing"], shown["back"] + 2) << what << ": Space did not play";
        if (stopEnd) {
            EXPECT_GE(shown["stopped"], shown["playing"]);
            EXPECT_EQ(shown["stillStopped"], shown["stopped"]) << "Delete did not stop";
        }
    }
}

// Every built-in scheme's bar, with the time, the volume slider and "Stop/End", as a viewer sees
// it: the time, the movie's length and the volume slider stand out from the panel. The pictures
// are kept with QUILLO_KEEP_SHOTS.
TEST_F(ControlBarPlayTest, EverySchemeShowsTheTimeTheLengthAndTheVolume) {
    const SBarSwitches switches{.bTime = true, .bVolume = true, .bStopEnd = true};
    const SBarSize size = SizeBar(kW, kDefaultBarStyle, true);
    const SBarLayout layout = LayoutBar(kW, size, switches, 32);
    ASSERT_GT(layout.total.w, 0) << "a bar 320 pixels wide has room for the length";
    for (const CControlScheme& scheme : BuiltInSchemes()) {
        const std::string& name = scheme.m_strName;
        const std::string url = PublishNumbered(
            0, kW, kH, false,
            [&](CPublishSettings& s) {
                s.m_crControlBar = scheme.m_cr;
                s.m_bVolume = true;
                s.m_bStopEnd = true;
            },
            {}, name);
        ExpectCleanParse(
            CSwfJudges::Parse((m_dir.Path() / ("numbered 0 320 #" + name + ".swf")).string()));
        const fs::path dir = m_dir.Path() / ("scheme " + name);
        Drive(url, dir, {"wait:0.35", "shot:bar"});
        const QImage shot(QString::fromStdString((dir / "bar.png").string()));
        ASSERT_FALSE(shot.isNull()) << name;
        const uint32_t panel = scheme.m_cr[5];
        EXPECT_GE(StandingOut(shot, layout.time, kH, panel), 15) << "time, " << name;
        EXPECT_GE(StandingOut(shot, layout.total, kH, panel), 15) << "length, " << name;
        EXPECT_GE(StandingOut(shot, layout.volumeTrack, kH, panel), layout.volumeTrack.w)
            << "volume slider, " << name;
    }
}

// With "Stop/End" the play/pause button shows pause while the movie plays and play while it
// stands, whether Space, the button or the stop button stopped it.
TEST_F(ControlBarPlayTest, ThePlayPauseButtonShowsWhatAPressDoes) {
    const std::string url = PublishNumbered(
        0, kW, kH, false,
        [](CPublishSettings& s) {
            s.m_bStopEnd = true;
            s.m_nControlBarStyle = kBarClassic;
        },
        {}, "toggle");
    const SBarSize size = SizeBar(kW, kBarClassic, true);
    const SBarLayout layout = LayoutBar(kW, size, {.bTime = true, .bStopEnd = true}, 32);
    SBarRect play;
    for (const auto& slot : layout.buttons) {
        if (slot.kind == kButtonPlay) {
            play = slot.rc;
        }
    }
    const fs::path dir = m_dir.Path() / "toggle";
    Drive(url, dir,
          {"wait:0.3", "shot:playing", "key:Space", "wait:0.3", "shot:spacePaused", "key:Space",
           "wait:0.3", "shot:spacePlaying", Press(kButtonPlay, &layout), "wait:0.3",
           "shot:buttonPaused", Press(kButtonPlay, &layout), "wait:0.3", "shot:buttonPlaying",
           Press(kButtonStop, &layout), "wait:0.3", "shot:stopped"});
    const struct {
        const char* shot;
        bool pause;
    } cases[] = {{"playing", true},       {"spacePaused", false},  {"spacePlaying", true},
                 {"buttonPaused", false}, {"buttonPlaying", true}, {"stopped", false}};
    for (const auto& c : cases) {
        const QImage shot(QString::fromStdString((dir / (std::string(c.shot) + ".png")).string()));
        ASSERT_FALSE(shot.isNull()) << c.shot;
        EXPECT_EQ(ShowsPause(shot, play, kH, size.nSymbol), c.pause) << c.shot;
    }
}

// A press on the seek track, away from the thumb, seeks to the pressed place.
TEST_F(ControlBarPlayTest, APressOnTheTrackSeeksThere) {
    const std::string url = PublishNumbered(0);
    auto at = [&](double share) { return "click:" + TrackAt(share); };
    auto shown = Drive(url, m_dir.Path() / "trackPress",
                       {"click:160,60", "wait:0.25", Press(kButtonPlay), "wait:0.3", "shot:paused",
                        at(0.5), "wait:0.3", "shot:middle", at(0.25), "wait:0.3", "shot:quarter",
                        at(1.0), "wait:0.3", "shot:end"});
    ASSERT_LE(shown["paused"], 12);
    EXPECT_NEAR(shown["middle"], 50, 2);
    EXPECT_NEAR(shown["quarter"], 26, 2);
    EXPECT_EQ(shown["end"], kFrames);
}

// The bar keeps the height, and its time the glyph size, that the sizing gives, whether the page
// shows the movie at its own size or at twice it (the control sprite then at half size), and in
// a movie wide enough to take 10 units per pixel.
TEST_F(ControlBarPlayTest, TheBarKeepsItsSizeWhenThePageScalesTheMovie) {
    struct SCase {
        int width, scale;
    };
    for (const SCase c : {SCase{kW, 1}, SCase{kW, 2}, SCase{900, 1}}) {
        const std::string what = std::to_string(c.width) + " at " + std::to_string(c.scale) + "x";
        const SBarSize size = SizeBar(c.width, kDefaultBarStyle, true);
        const std::string url = PublishNumbered(
            0, c.width, kH, false,
            [&](CPublishSettings& s) {
                s.m_nDisplayWidth = c.width * c.scale;
                s.m_nDisplayHeight = kH * c.scale;
                // "Quillo": a light grey panel under dark grey symbols.
                s.m_crControlBar = {0x646464, 0x000000, 0xC2FFFF, 0xFF8080, 0xFF5A5A, 0xE1E1E1};
            },
            {}, what);
        const fs::path dir =
            m_dir.Path() / ("scale" + std::to_string(c.width) + "x" + std::to_string(c.scale));
        Drive(url, dir, {"wait:0.25", "shot:bar"});
        const QImage shot(QString::fromStdString((dir / "bar.png").string()));
        ASSERT_FALSE(shot.isNull()) << what;
        const int picture = kH * c.scale;
        EXPECT_EQ(shot.width(), c.width * c.scale) << what;
        EXPECT_NEAR(shot.height() - picture, size.Total(), 1) << "bar rows, " << what;
        // The panel lies under the middle of the bar's top, and the bar covers the picture's
        // background from edge to edge.
        EXPECT_TRUE(Near(shot.pixel(shot.width() / 2, picture + 2), 0xE1E1E1)) << what;
        for (const int x : {2, shot.width() - 3}) {
            EXPECT_FALSE(Near(shot.pixel(x, picture + size.Total() / 2), 0x80C0E0))
                << "bar at " << x << ", " << what;
        }
        // The time's digits: dark pixels inside the time's place (clear of its neighbours'
        // outlines), as tall as 13-pixel digits.
        const SBarLayout layout = LayoutBar(c.width * c.scale, size, {.bTime = true}, 32);
        int top = shot.height();
        int bottom = -1;
        for (int y = picture + layout.time.y; y < picture + layout.time.y + layout.time.h; ++y) {
            for (int x = layout.time.x + 4; x < layout.time.x + layout.time.w - 2; ++x) {
                if (qGray(shot.pixel(x, y)) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GE(bottom - top + 1, 8) << "time digits, " << what;
        EXPECT_LE(bottom - top + 1, 12) << "time digits, " << what;
    }
}

// A movie whose first frame shows a zoomed region waits on a start button measured on that
// region: on the stage it has the size and place it has on an unzoomed movie.
TEST_F(ControlBarPlayTest, TheStartButtonOverAZoomedFirstFrameKeepsItsSize) {
    const std::string url = PublishNumbered(
        0, kW, kH, true, {},
        [](int k, CFrameInfo& frame) {
            if (k == 1) {
                frame.m_bZoom = 1;
                frame.m_rcZoom = {80, 40, 239, 99};
            }
        },
        "zoomed start");
    const fs::path dir = m_dir.Path() / "zoomedStart";
    auto shown =
        Drive(url, dir, {"wait:0.5", "shot:waiting", "click:160,60", "wait:0.6", "shot:playing"});
    EXPECT_GE(shown["playing"], 4) << "the start button did not start the movie";
    // The zoomed region holds only the background, so what differs from it is the button.
    const QImage shot(QString::fromStdString((dir / "waiting.png").string()));
    ASSERT_FALSE(shot.isNull());
    int left = kW, right = -1, top = kH, bottom = -1;
    // The rows just above the bar take a little of its outline.
    for (int y = 0; y < kH - 3; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!Near(shot.pixel(x, y), 0x80C0E0)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const SStartButtonSize size = SizeStartButton(kW, kH, kDefaultBarStyle);
    EXPECT_NEAR(right - left + 1, size.nSide, 8);
    EXPECT_NEAR(bottom - top + 1, size.nSide, 8);
    EXPECT_NEAR((left + right) / 2, kW / 2, 2);
    EXPECT_NEAR((top + bottom) / 2, kH / 2, 2);
}

// The information button shows and hides the panel's picture over the movie; a picture that
// cannot be read leaves the button out and says so in the publish errors.
TEST_F(ControlBarPlayTest, TheInformationButtonShowsThePanelPicture) {
    const fs::path picture = m_dir.Path() / "info panel #1.png";
    QImage panel(60, 40, QImage::Format_RGB32);
    panel.fill(QColor(0xD0, 0x20, 0x20));
    ASSERT_TRUE(panel.save(QString::fromStdString(picture.string())));
    const std::string url = PublishNumbered(
        0, kW, kH, false, [&](CPublishSettings& s) { s.m_strInfoPicture = picture.string(); }, {},
        "info");
    const SBarLayout layout =
        LayoutBar(kW, SizeBar(kW, kDefaultBarStyle, true), {.bInfo = true, .bTime = true}, 32);
    const fs::path dir = m_dir.Path() / "info";
    Drive(url, dir,
          {"click:160,60", "wait:0.25", Press(kButtonPlay, &layout), "wait:0.2", "shot:before",
           Press(kButtonInfo, &layout), "wait:0.3", "shot:shown", Press(kButtonInfo, &layout),
           "wait:0.3", "shot:hidden"});
    auto centre = [&](const char* name) {
        const QImage shot(QString::fromStdString((dir / (std::string(name) + ".png")).string()));
        return shot.isNull() ? 0u : shot.pixel(kW / 2, kH / 2) & 0xFFFFFF;
    };
    EXPECT_EQ(centre("before"), 0x80C0E0u);
    EXPECT_EQ(centre("shown"), 0xD02020u);
    EXPECT_EQ(centre("hidden"), 0x80C0E0u);

    m_bErrorExpected = true;
    const std::string missing = (m_dir.Path() / "no such picture.png").string();
    const std::string url2 = PublishNumbered(
        0, kW, kH, false, [&](CPublishSettings& s) { s.m_strInfoPicture = missing; }, {},
        "missing info");
    EXPECT_NE(m_strError.find("The information panel picture " + missing), std::string::npos)
        << m_strError;
    // Without its picture the bar is laid out as without "Show Info": play pauses at its place.
    auto shown = Drive(url2, m_dir.Path() / "missingInfo",
                       {"click:160,60", "wait:0.25", Press(kButtonPlay), "wait:0.3", "shot:paused",
                        "wait:0.5", "shot:stillPaused"});
    EXPECT_LE(shown["paused"], 12);
    EXPECT_EQ(shown["stillPaused"], shown["paused"]);
}

// With "secure_load" a "Flash Movie" hotspot shown from frame 20 to 40 locks the movie there
// until the hotspot movie beside it has loaded: the movie plays on when the hotspot movie is
// there, and is held at the hotspot's frames when it never comes.
TEST_F(ControlBarPlayTest, LockedMovieWaitsForTheHotspotMovie) {
    const std::string clip = WriteClip((m_dir.Path() / "clip #1.swf").string(), 10);
    const std::string url = PublishNumbered(
        0, kW, kH, false, [](CPublishSettings& s) { s.m_bSecureLoad = true; },
        [&](int k, CFrameInfo& frame) {
            if (k == 20) {
                frame.m_bHotspot = 1;
                frame.m_nHotspotStyle = kHotspotFlashMovie;
                frame.m_rcHotspot = {200, 60, 240, 100};
                frame.m_pszHotspotImage = clip;
                frame.m_nImageWidthPct = 100;
                frame.m_nImageHeightPct = 100;
                frame.m_bHotspotShowUntil = 1;
                frame.m_nHotspotUntilFrame = 40;
            }
        },
        "locked");
    auto loaded = Drive(url, m_dir.Path() / "loaded", {"wait:3", "shot:later"});
    EXPECT_GT(loaded["later"], 25) << "the hotspot movie loaded and the movie went on";
    fs::remove(clip);
    auto held = Drive(url, m_dir.Path() / "held", {"wait:3", "shot:later"});
    // The control sprite stops the movie within two frames of the lock.
    EXPECT_GE(held["later"], 20);
    EXPECT_LE(held["later"], 23) << "held at the hotspot's frames";
}
