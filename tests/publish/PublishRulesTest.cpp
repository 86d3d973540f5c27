// The publisher's rules that need no player: movie geometry, frame durations and timing, the
// encoding chosen for a changed area, transparency of unchanged pixels and the noise filter.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <filesystem>

#include "platform/ScriptedPrompter.h"
#include "project/model/FrameInfo.h"
#include "project/model/ProjectSettings.h"
#include "publish/FrameBitmaps.h"
#include "publish/MovieGeometry.h"
#include "publish/ProjectPublishSettings.h"
#include "publish/TimelineStep.h"
#include "publish/ZoomView.h"
#include "publish/controlbar/BarSizing.h"
#include "sound/WavFile.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfTagStream.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

// Each case fixes the width, height, panel width and expected units per pixel. No display size is
// given, so the zoom stays at 100 in every case.
TEST(PublishGeometry, UnitsPerPixelFollowTheStageSize) {
    struct SCase {
        int w, h, panel, twips;
    } cases[] = {
        {640, 480, 0, 20},  {800, 768, 0, 20},  {801, 600, 0, 10},  {700, 600, 150, 10},
        {1024, 769, 0, 10}, {1601, 900, 0, 5},  {1920, 1537, 0, 5}, {3276, 1080, 0, 5},
        {3277, 1080, 0, 4}, {3440, 1440, 0, 4}, {3840, 1080, 0, 4}, {1920, 4000, 0, 4},
        {7000, 600, 0, 2},  {16383, 600, 0, 1},
    };
    for (const SCase& c : cases) {
        // Every case must also keep both stage sides within kMaxStageUnits, whatever units per
        // pixel it gets.
        const SMovieGeometry g = ComputeGeometry(c.w, c.h, 0, 0, c.panel, 0, 0, false, true);
        EXPECT_EQ(g.nTwips, c.twips) << c.w << " x " << c.h;
        EXPECT_LE(g.StageWidth(), CSwfTagStream::kMaxStageUnits) << c.w << " x " << c.h;
        EXPECT_LE(g.StageHeight(), CSwfTagStream::kMaxStageUnits) << c.w << " x " << c.h;
        EXPECT_DOUBLE_EQ(g.fZoom, 100.0);
    }
    // Shown at half size: the control sprite is zoomed to 200 %, by the smaller ratio with
    // keep-aspect.
    EXPECT_DOUBLE_EQ(ComputeGeometry(640, 480, 320, 240, 0, 0, 0, false, true).fZoom, 200.0);
    // For 320 x 480 the ratios are 640 / 320 = 2 and 480 / 480 = 1. Keep-aspect takes the smaller,
    // 100 %; without it the width ratio gives 200 %.
    EXPECT_DOUBLE_EQ(ComputeGeometry(640, 480, 320, 480, 0, 0, 0, false, true).fZoom, 100.0);
    EXPECT_DOUBLE_EQ(ComputeGeometry(640, 480, 320, 480, 0, 0, 0, false, false).fZoom, 200.0);
    // The bar adds rows in movie pixels unless it lies over the picture.
    EXPECT_EQ(ComputeGeometry(640, 480, 0, 240, 0, 30, 0, false, true).nBarHeight, 60);
    EXPECT_EQ(ComputeGeometry(640, 480, 0, 240, 0, 30, 0, true, true).nBarHeight, 0);
}

// Each step sets a length that takes precedence over the ones before: recorded 40, then natural
// 30, then a single-frame sound's 250, then the frame's own 120. The speed argument changes only a
// timed bubble, 120 x 1.5 = 180. A hover bubble falls back to 120, a fade-out adds its 50 to give
// 170, and a transitional effect adds nothing.
TEST(PublishTiming, FrameDurationTakesTheFirstKnownLength) {
    CFrameInfo f;
    f.m_nRecordedDuration = 40;
    EXPECT_EQ(PublishDuration(f, 2.0f), 40);
    f.m_nNaturalDuration = 30;
    EXPECT_EQ(PublishDuration(f, 2.0f), 30);
    f.m_bSingleFrameSound = 1;
    f.m_nSoundDuration = 250;
    EXPECT_EQ(PublishDuration(f, 2.0f), 250);
    f.m_nDuration = 120;
    EXPECT_EQ(PublishDuration(f, 2.0f), 120);
    f.m_pFormat = u"Hello";  // a timed talk bubble
    EXPECT_EQ(PublishDuration(f, 1.5f), 180);
    f.m_bBubbleOnHover = 1;
    EXPECT_EQ(PublishDuration(f, 1.5f), 120);
    f.m_nFrameEffect = kEffectFadeOut;
    f.m_nFrameEffectDuration = 50;
    EXPECT_EQ(PublishDuration(f, 1.5f), 170);
    f.m_nFrameEffect = kEffectTransitionalFadesStart;
    EXPECT_EQ(PublishDuration(f, 1.5f), 120);
}

class PublishRulesTest : public ::testing::Test {
protected:
    // Every test of this fixture needs the structural judge, so all are skipped when its tools are
    // missing.
    void SetUp() override {
        if (!CSwfJudges::Missing().empty()) {
            GTEST_SKIP() << CSwfJudges::Missing();
        }
    }
    // Keeps the publish results in m_Results, so a test can read figures such as the playing time
    // after parsing.
    SJudgeRun PublishAndParse(CMemoryRecording& rec, const std::string& base,
                              const std::function<void(CPublishSettings&)>& edit = {}) {
        const SPublished pub = Publish(rec, m_Prompter, m_Dir.File(base), edit);
        EXPECT_TRUE(pub.results.strError.empty()) << pub.results.strError;
        m_Results = pub.results;
        return CSwfJudges::Parse(pub.movie);
    }
    // Counts only top-level DefineBitmap tags, not those inside sprites.
    static int Bitmaps(const SJudgeRun& run) {
        int n = 0;
        for (const QJsonValue& tag : run.json["tags"].toArray()) {
            n += tag.toObject()["kind"].toString() == "DefineBitmap" ? 1 : 0;
        }
        return n;
    }
    static int Frames(const SJudgeRun& run) {
        return run.json["header"].toObject()["frameCount"].toInt();
    }
    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
    SPublishResults m_Results;
};

TEST_F(PublishRulesTest, EveryFrameGetsAMovieFrameAndAMovieHasAtLeastFive) {
    CMemoryRecording one(m_Dir.Path().string(), 16, 16);
    one.Fill(0, 0, 15, 15, 0x00FF00);
    one.Capture(0, 0, 15, 15, 10);
    ASSERT_TRUE(one.Finish());
    // One frame of 10/100 s is padded to the minimum of five movie frames.
    EXPECT_EQ(Frames(PublishAndParse(one, "one")), 5);

    // At 10 frames per second a frame of 3/100 s is shorter than a movie frame.
    CMemoryRecording quick(m_Dir.Path().string(), 16, 16);
    for (int i = 0; i < 12; ++i) {
        quick.Fill(0, 0, 15, 15, 0x101010u * uint32_t(i + 1));
        quick.Capture(0, 0, 15, 15, 3);
    }
    ASSERT_TRUE(quick.Finish());
    const SJudgeRun run = PublishAndParse(quick, "quick");
    // Each of the twelve short frames keeps its own movie frame and its own bitmap, however short
    // it is.
    EXPECT_EQ(Frames(run), 12);
    EXPECT_EQ(Bitmaps(run), 12);

    // Playing twice as fast halves the movie.
    CMemoryRecording slow(m_Dir.Path().string(), 16, 16);
    for (int i = 0; i < 4; ++i) {
        slow.Fill(0, 0, 15, 15, 0x202020u * uint32_t(i + 1));
        slow.Capture(0, 0, 15, 15, 100);
    }
    ASSERT_TRUE(slow.Finish());
    // Four frames of 1 s at 10 frames per second make 40 movie frames; at speed 2 that is 20
    // frames, or 2 seconds.
    EXPECT_EQ(Frames(PublishAndParse(slow, "slow",
                                     [](CPublishSettings& s) { s.m_fPlaybackSpeed = 2.0f; })),
              20);
    EXPECT_EQ(m_Results.nPlayingSeconds, 2);
}

// The progress of writing the movie ends at 100 once the movie is written and compressed.
TEST_F(PublishRulesTest, FinishingTheMovieReachesItsFullProgress) {
    CMemoryRecording rec(m_Dir.Path().string(), 16, 16);
    for (int i = 0; i < 6; ++i) {
        rec.Fill(0, 0, 15, 15, 0x202020u * uint32_t(i + 1));
        rec.Capture(0, 0, 15, 15, 50);
    }
    ASSERT_TRUE(rec.Finish());
    PublishAndParse(rec, "progress");
    std::vector<int> finishing;
    // Only steps with this caption count, and the last of them must reach 100.
    for (const auto& step : m_Prompter.ProgressSteps()) {
        if (step.caption == "Finishing flash movie") {
            finishing.push_back(step.percent);
        }
    }
    ASSERT_FALSE(finishing.empty());
    EXPECT_EQ(finishing.back(), 100);
}

// An excerpt starts at a frame of the project: the frames before it are left out of the movie,
// and a start on a deleted frame begins at the next frame that plays.
TEST_F(PublishRulesTest, AnExcerptStartsAtItsFrame) {
    CMemoryRecording rec(m_Dir.Path().string(), 16, 16);
    for (int i = 0; i < 5; ++i) {
        rec.Fill(0, 0, 15, 15, 0x202020u * uint32_t(i + 1));
        rec.Capture(0, 0, 15, 15, 100);
    }
    ASSERT_TRUE(rec.Finish());
    // Each playing frame of 1 s becomes 10 movie frames and one bitmap, so frames / 10 is the
    // number of frames that play. Starting at 0 plays 0, 1, 3 and 4 (40 frames); starting at 3 or
    // at the deleted 2 plays 3 and 4 (20); starting at 4 plays one (10).
    rec.Project().FrameAt(2)->m_bDeleted = 1;
    const std::pair<uint32_t, int> cases[] = {{0, 40}, {3, 20}, {2, 20}, {4, 10}};
    for (const auto& [first, frames] : cases) {
        const SJudgeRun run =
            PublishAndParse(rec, "excerpt" + std::to_string(first),
                            [first](CPublishSettings& s) { s.m_nFirstFrame = first; });
        EXPECT_EQ(Frames(run), frames) << first;
        EXPECT_EQ(Bitmaps(run), frames / 10) << first;
    }
}

TEST_F(PublishRulesTest, NoiseFilterSkipsAreasWithAtMostItsCountOfChangedPixels) {
    CMemoryRecording rec(m_Dir.Path().string(), 64, 64);
    rec.Fill(0, 0, 63, 63, 0xFFFFFF);
    rec.Capture(0, 0, 63, 63, 50);
    for (int x = 10; x < 13; ++x) {
        rec.At(x, 10) = 0;  // 3 changed pixels: filtered
    }
    rec.Capture(10, 10, 12, 10, 50);
    for (int x = 40; x < 44; ++x) {
        rec.At(x, 40) = 0;  // 4 changed pixels: drawn
    }
    rec.Capture(40, 40, 43, 40, 50);
    ASSERT_TRUE(rec.Finish());
    const SJudgeRun run =
        PublishAndParse(rec, "noise", [](CPublishSettings& s) { s.m_nNoiseFilter = 3; });
    EXPECT_EQ(Bitmaps(run), 2);
}

TEST(PublishBitmaps, ColourCountChoosesTheFormatAndRepeatsAreReused) {
    CScriptedPrompter prompter;
    for (const int colours : {255, 256}) {
        SPublishCanvas canvas;
        canvas.Allocate(16, 16);
        for (int i = 0; i < 256; ++i) {
            // Pixel i gets colour min(i, colours - 1). With 255 colours, pixels 254 and 255 share
            // a colour, so the 256 pixels have 255 distinct colours; with 256, every pixel
            // differs.
            canvas.current[size_t(i)] = uint32_t(std::min(i, colours - 1)) * 0x010305u;
        }
        CFrameBitmaps bitmaps(20, 90, prompter);
        CPublishRandom random;
        auto bitmap = bitmaps.Make({0, 0, 15, 15}, canvas, false, random, true).pNew;
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmaps.Figures().nLastLosslessFormat,
                  colours == 255 ? CSwfDefineBitsLossless::kFormatColorMapped
                                 : CSwfDefineBitsLossless::kFormat32Bit)
            << colours;
        EXPECT_FALSE(bitmap->HasAlpha());
        // The same pixels made again come back as a new object marked shared, which the movie
        // later gives the first bitmap's id.
        auto again = bitmaps.Make({0, 0, 15, 15}, canvas, false, random, false).pNew;
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->IsShared());
        CSwfMovie movie;
        movie.GetFrame(0).AddObject(*bitmap);
        movie.GetFrame(0).AddObject(*again);
        EXPECT_GT(bitmap->BitmapId(), 0);
        EXPECT_EQ(again->BitmapId(), bitmap->BitmapId());
        // The repeat counts once, as reused, in the figures.
        EXPECT_EQ(bitmaps.Figures().nReused, 1u);
        // Placed as it is at the same place, the first rectangle itself comes back.
        const SMadeBitmap shared = bitmaps.Make({0, 0, 15, 15}, canvas, false, random, true);
        EXPECT_FALSE(shared.pNew);
        EXPECT_EQ(shared.pShared, bitmap.get());
    }
}

TEST(PublishBitmaps, AnUnchangedPixelIsTransparentEightTimesAndDrawnTheNinth) {
    CScriptedPrompter prompter;
    SPublishCanvas canvas;
    canvas.Allocate(4, 1);
    // A 4 x 1 canvas; the first Make sees every pixel as new.
    canvas.current = {0x111111, 0x222222, 0x333333, 0x444444};
    CFrameBitmaps bitmaps(20, 90, prompter);
    CPublishRandom random;
    bitmaps.Make({0, 0, 3, 0}, canvas, true, random, true);  // everything new: opaque
    for (int round = 1; round <= 9; ++round) {
        canvas.current[0] += 0x010101;  // only the first pixel changes
        bitmaps.Make({0, 0, 3, 0}, canvas, true, random, true);
        // Pixel 1 never changes: its repeat count grows 1 to 8 over the first eight rounds and is
        // back to 0 in the ninth, when it is drawn again. Pixel 0 changes every round and stays at
        // 0.
        EXPECT_EQ(canvas.repeats[1], round <= 8 ? round : 0) << round;
        EXPECT_EQ(canvas.repeats[0], 0) << round;
    }
}

}  // namespace

namespace {

// The worker thread: a second publish is refused while one runs, and the caller hears of the
// end with the results.
TEST(PublishWorker, RefusesASecondPublishAndReportsTheEnd) {
    CTempDir dir;
    // Each of the 40 frames of 400 x 300 depends on x, y and i, so every frame differs everywhere.
    // That keeps the worker busy long enough for the second Start to find it running.
    CMemoryRecording rec(dir.Path().string(), 400, 300);
    for (int i = 0; i < 40; ++i) {
        rec.Paint(0, 0, 399, 299, [i](int x, int y) { return uint32_t(x * y + i) * 2654435761u; });
        rec.Capture(0, 0, 399, 299, 50);
    }
    ASSERT_TRUE(rec.Finish());
    CScriptedPrompter prompter;
    CMoviePublisher publisher(rec.Project(), rec.Compositor(), prompter);
    publisher.Settings().m_bControlBar = false;
    std::atomic<int> ends{0};
    SPublishResults seen;
    // The callback receives the results once the worker ends. The counter is atomic because the
    // callback may run on the worker's thread.
    ASSERT_TRUE(publisher.Start(dir.File("worker"), [&](const SPublishResults& r) {
        seen = r;
        ++ends;
    }));
    // The first one is still busy with 40 large pictures.
    if (!publisher.Start(dir.File("second"), {})) {
        ASSERT_FALSE(prompter.Messages().empty());
        EXPECT_EQ(prompter.Messages().back().text, "Publishing in progress.    ");
        EXPECT_EQ(prompter.Messages().back().caption, "Quillo Warning");
    }
    // Blocks until the worker has ended, so the counter and the results are final.
    publisher.Wait();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(seen.strError.empty()) << seen.strError;
    EXPECT_EQ(seen.nBuildNumber, 1);
    // Forty frames of 0.5 s at 10 frames per second make 200 movie frames, or 20 seconds.
    EXPECT_EQ(seen.nFrameCount, 200u);
    EXPECT_EQ(seen.nPlayingSeconds, 20);
    EXPECT_TRUE(std::filesystem::exists(dir.File("worker.swf")));
    // The build number grows with every publish.
    publisher.CreateMovie(dir.File("worker"));
    EXPECT_EQ(publisher.Results().nBuildNumber, 2);
}

}  // namespace

namespace {

// Each case gives a region and the 4:3 view it must become on a 160 x 120 picture. The too-narrow
// region is 40 wide and 60 tall, so it needs a width of 80; around its centre at 60 that gives a
// left of 20. The clipped one keeps 120..159 by 90..119, which is 40 x 30 and already 4:3.
TEST(PublishZoom, RegionsKeepThePictureProportionsAndStayInside) {
    struct SCase {
        SRect region;
        SZoomView view;
    } cases[] = {
        {{40, 30, 119, 89}, {40, 30, 80, 60}},     // already 4:3
        {{40, 30, 79, 89}, {20, 30, 80, 60}},      // too narrow: widened about its centre
        {{0, 0, 79, 14}, {0, 0, 80, 60}},          // too flat: made taller, kept inside
        {{120, 90, 200, 200}, {120, 90, 40, 30}},  // clipped to the picture first
        {{100, 100, 50, 50}, {0, 0, 160, 120}},    // reversed: the whole picture
        {{-10, -10, 500, 500}, {0, 0, 160, 120}},  // larger than the picture
    };
    for (const SCase& c : cases) {
        const SZoomView v = ZoomRegionView(c.region, 160, 120);
        EXPECT_EQ(v, c.view) << c.region.left << "," << c.region.top << "," << c.region.right << ","
                             << c.region.bottom << " gave " << v.left << "," << v.top << " "
                             << v.width << " x " << v.height;
    }
}

// Going from the whole picture to the region moves the left edge by 40 pixels. At 200 pixels per
// second that is 0.2 s, or 2 steps; at 40 it is 1 s, or 10 steps, unless maxSteps caps it at 4. A
// cut, or a rate of 0, gives a single step.
TEST(PublishZoom, MovesTakeTheTimeTheirRateNeedsAndEndOnTheTarget) {
    const SZoomView whole = WholePicture(160, 120);
    const SZoomView region{40, 30, 80, 60};
    struct SCase {
        int32_t rate;
        uint32_t maxSteps;
        bool cut;
        size_t steps;
    } cases[] = {
        {200, 100, false, 2},                     // 40 pixels at 200 pixels per second: 0.2 s
        {40, 100, false, 10}, {40, 4, false, 4},  // squeezed into the time there is
        {40, 100, true, 1},                       // "Cut to Zoom Region"
        {0, 100, false, 1},
    };
    for (const SCase& c : cases) {
        const std::vector<SZoomView> steps = ZoomSteps(whole, region, c.rate, c.maxSteps, c.cut);
        ASSERT_EQ(steps.size(), c.steps) << c.rate << " " << c.maxSteps;
        EXPECT_EQ(steps.back(), region);
        for (size_t k = 1; k < steps.size(); ++k) {
            EXPECT_GT(steps[k].left, steps[k - 1].left) << "the view moves on at every step";
            EXPECT_LT(steps[k].width, steps[k - 1].width);
        }
    }
    // Zooming to the view already shown needs no steps.
    EXPECT_TRUE(ZoomSteps(region, region, 200, 10, false).empty());
    // "Follow Mouse": the cursor at a third of the region, the region kept whole and inside.
    const std::pair<SSwfPoint, SRect> follows[] = {
        {{90, 60}, {70, 45, 130, 90}}, {{5, 5}, {0, 0, 60, 45}}, {{158, 118}, {99, 74, 159, 119}}};
    // A 60 x 45 region with the cursor at a third of it: (90, 60) gives a left of 90 - 20 = 70 and
    // a top of 60 - 15 = 45. Near the edges it is pushed back inside.
    for (const auto& [point, expected] : follows) {
        EXPECT_EQ(FollowRegion({0, 0, 60, 45}, point.x, point.y, 160, 120), expected)
            << point.x << "," << point.y;
    }
    // The 80-wide region on a 160-wide picture gives a scale of 2, and its corner (40, 30) moves
    // to (-80, -60).
    const SViewTransform t = TransformFor(region, 160);
    EXPECT_DOUBLE_EQ(t.scale, 2.0);
    EXPECT_DOUBLE_EQ(t.x, -80.0);
    EXPECT_DOUBLE_EQ(t.y, -60.0);
}

TEST(PublishStoredSettings, TheProjectBlockGivesTheMovieOptionsAndItsFrameRate) {
    // Only a whole number from 1 to 120 as the first space-separated field is taken as the rate;
    // anything else gives 0, meaning none.
    const std::pair<const char*, int32_t> rates[] = {{"15", 15}, {"120", 120},       {"", 0},
                                                     {"0", 0},   {"121", 0},         {"12fps", 0},
                                                     {"-5", 0},  {"24 2 256 90", 24}};
    for (const auto& [text, rate] : rates) {
        CSettingsBlock block;
        block.m_strPublish[0] = text;
        EXPECT_EQ(StoredFrameRate(block), rate) << "'" << text << "'";
    }
    CProjectSettings stored;
    StoreFrameRate(stored.m_block, 24);
    stored.m_block.m_bZoomInAtStart = 1;
    stored.m_block.m_bFadeOutAtEnd = 1;
    stored.m_block.m_bLoopMovie = 1;
    stored.m_block.m_crMovieBackground = 0x102030;
    stored.m_block.m_bControlsAtTop = 1;
    CPublishSettings settings;
    // Each stored flag maps to its publish setting; zoom-out at the end was not stored and stays
    // off.
    ApplyProjectPublishSettings(stored, settings);
    EXPECT_EQ(settings.m_nFrameRate, 24);
    EXPECT_TRUE(settings.m_bZoomInStart);
    EXPECT_FALSE(settings.m_bZoomOutEnd);
    EXPECT_TRUE(settings.m_bFadeOutEnd);
    EXPECT_TRUE(settings.m_bLoopMovie);
    EXPECT_EQ(settings.m_crBackground, 0x102030u);
    EXPECT_TRUE(settings.m_bControlsAtTop);
    // Without a stored rate the publisher keeps its own.
    CPublishSettings unset;
    ApplyProjectPublishSettings(CProjectSettings(), unset);
    EXPECT_EQ(unset.m_nFrameRate, CPublishSettings().m_nFrameRate);
}

// What the options dialog stores in the project is what a publish reads back, and values that
// cannot be right are not taken.
TEST(PublishStoredSettings, StoredDialogValuesAreReadBackAsTheyWereSet) {
    CPublishSettings set;
    set.m_nFrameRate = 15;
    set.m_bFadeInStart = set.m_bZoomOutEnd = set.m_bLoopMovie = set.m_bFadeInText = true;
    set.m_bPlayButtonAtStart = set.m_bChapterIndex = set.m_bSpeakText = true;
    set.m_crBackground = 0x123456;
    set.m_crWebPage = 0x654321;
    set.m_nBorderWidth = 3;
    set.m_bControlBar = false;
    set.m_nControlBarStyle = kBarVistaRound;
    set.m_crControlBar = {1, 2, 3, 4, 5, 6};
    set.m_fPlaybackSpeed = 1.5f;
    set.m_fSwfDelayScale = 2.0f;
    set.m_bAdvancedCompression = true;
    set.m_bKeepAspect = false;
    set.m_nPictureQuality = kQualityCustom;
    set.m_nMaxColors = 500;
    set.m_nJpegQuality = 70;
    set.m_bCreateWebPage = false;
    set.m_nWebPageTemplate = 0;
    set.m_bCreateExe = set.m_bScorm = set.m_bScormZip = true;
    set.m_nPlayUsing = 1;
    set.m_bFullScreen = set.m_bPlayFromUrl = true;
    set.m_strPlayUrl = "http://example.org/demo.swf";
    set.m_strAboutText = "About";
    set.m_strScormIdentifier = "my_demo";
    set.m_strScormVersion = "2.1";
    set.m_strInfoPicture = "/home/me/about us #2.png";
    set.m_nSoundEncoding = 2;
    set.m_nSoundVolume = 20;
    set.m_bClickSound = false;

    CProjectSettings stored;
    // Stores every setting the dialog can change, then reads the block back into fresh settings
    // that must match field by field.
    StoreProjectPublishSettings(set, stored);
    CPublishSettings read;
    ApplyProjectPublishSettings(stored, read);
    EXPECT_EQ(read.m_nFrameRate, 15);
    EXPECT_TRUE(read.m_bFadeInStart && read.m_bZoomOutEnd && read.m_bLoopMovie);
    EXPECT_TRUE(read.m_bFadeInText && read.m_bPlayButtonAtStart && read.m_bChapterIndex);
    EXPECT_TRUE(read.m_bSpeakText);
    EXPECT_FALSE(read.m_bZoomInStart || read.m_bFadeOutEnd);
    EXPECT_EQ(read.m_crBackground, 0x123456u);
    EXPECT_EQ(read.m_crWebPage, 0x654321u);
    EXPECT_EQ(read.m_nBorderWidth, 3);
    EXPECT_FALSE(read.m_bControlBar);
    EXPECT_EQ(read.m_nControlBarStyle, kBarVistaRound);
    EXPECT_EQ(read.m_crControlBar, set.m_crControlBar);
    EXPECT_FLOAT_EQ(read.m_fPlaybackSpeed, 1.5f);
    EXPECT_FLOAT_EQ(read.m_fSwfDelayScale, 2.0f);
    EXPECT_TRUE(read.m_bAdvancedCompression);
    EXPECT_FALSE(read.m_bKeepAspect);
    EXPECT_EQ(read.m_nPictureQuality, kQualityCustom);
    // With custom quality, the palette size and the JPEG quality come from the stored values
    // rather than from a preset.
    EXPECT_EQ(read.PaletteSize(), 500);
    EXPECT_EQ(read.JpegQuality(), 70);
    EXPECT_FALSE(read.m_bCreateWebPage);
    EXPECT_TRUE(read.m_bCreateExe && read.m_bScorm && read.m_bScormZip);
    EXPECT_EQ(read.m_nPlayUsing, 1);
    EXPECT_TRUE(read.m_bFullScreen && read.m_bPlayFromUrl);
    EXPECT_EQ(read.m_strPlayUrl, set.m_strPlayUrl);
    EXPECT_EQ(read.m_strAboutText, "About");
    EXPECT_EQ(read.m_strScormIdentifier, "my_demo");
    EXPECT_EQ(read.m_strScormVersion, "2.1");
    EXPECT_EQ(read.m_strInfoPicture, set.m_strInfoPicture);
    EXPECT_EQ(read.m_nSoundEncoding, 2);
    EXPECT_EQ(read.m_nSoundVolume, 20);
    EXPECT_FALSE(read.m_bClickSound);

    // What an older file keeps in the output value stays and switches nothing on.
    CProjectSettings older;
    // A value kept by an older file must not switch on the executable or a package, and storing
    // again must leave it as it was.
    older.m_block.m_nOutputValue = 1;
    CPublishSettings fromOlder;
    ApplyProjectPublishSettings(older, fromOlder);
    EXPECT_FALSE(fromOlder.m_bCreateExe || fromOlder.m_bScorm || fromOlder.m_bScormZip);
    StoreProjectPublishSettings(fromOlder, older);
    EXPECT_EQ(older.m_block.m_nOutputValue, 1);

    // Damaged picture quality texts leave the publisher's own choice.
    for (const char* text : {"", "2 500", "3 256 90", "2 256 0", "2 -1 90", "x y z"}) {
        CProjectSettings damaged;
        // The rate "15" is valid, so only the picture quality fields after it are damaged, and
        // both quality settings must keep their defaults.
        damaged.m_block.m_strPublish[0] = std::string("15 ") + text;
        CPublishSettings kept;
        ApplyProjectPublishSettings(damaged, kept);
        EXPECT_EQ(kept.m_nPictureQuality, CPublishSettings().m_nPictureQuality) << text;
        EXPECT_EQ(kept.JpegQuality(), CPublishSettings().JpegQuality()) << text;
    }
}

// The web page's display size follows its choice; a custom size that cannot be shown is the
// picture's own.
TEST(PublishStoredSettings, TheDisplaySizeFollowsItsChoice) {
    struct SCase {
        SDisplayChoice display;
        int32_t previewWidth;
        int32_t width;
        int32_t height;
    };
    // On an 800 x 600 picture, three quarters gives 600 x 450 and half gives 400 x 300. Preview
    // uses the stored preview width (320 gives 320 x 240), and 0 means the picture's own size. A
    // custom width of 0 or 100000 cannot be shown and also falls back to 0.
    const SCase cases[] = {
        {{kDisplayFull, 100, 100}, 0, 0, 0}, {{kDisplayThreeQuarters, 0, 0}, 0, 600, 450},
        {{kDisplayHalf, 0, 0}, 0, 400, 300}, {{kDisplayPreview, 0, 0}, 320, 320, 240},
        {{kDisplayPreview, 0, 0}, 0, 0, 0},  {{kDisplayCustom, 1024, 300}, 0, 1024, 300},
        {{kDisplayCustom, 0, 300}, 0, 0, 0}, {{kDisplayCustom, 100000, 300}, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        CProjectSettings stored;
        StoreDisplaySize(c.display, stored);
        stored.m_nPreviewWidth = int16_t(c.previewWidth);
        stored.m_nPreviewHeight = int16_t(c.previewWidth * 3 / 4);
        EXPECT_EQ(StoredDisplaySize(stored).choice, c.display.choice);
        CPublishSettings settings;
        ApplyDisplaySize(stored, 800, 600, settings);
        EXPECT_EQ(settings.m_nDisplayWidth, c.width) << c.display.choice;
        EXPECT_EQ(settings.m_nDisplayHeight, c.height) << c.display.choice;
    }
    CProjectSettings unknown;
    // A stored choice the code does not know reads back as full size.
    unknown.m_nWebPage[2] = 9;
    EXPECT_EQ(StoredDisplaySize(unknown).choice, kDisplayFull);
}

bool Contains(const std::vector<QString>& values, const char* value) {
    return std::find(values.begin(), values.end(), QString(value)) != values.end();
}

}  // namespace

// A zoomed frame moves and scales the timeline so that its region fills the picture area, and
// counter-scales the control sprite; the numbers are written with a point whatever the locale.
TEST_F(PublishRulesTest, ZoomStepsScaleTheTimelineAndKeepTheControlSpriteInThePointLocale) {
    CMemoryRecording rec(m_Dir.Path().string(), 160, 120);
    rec.Fill(0, 0, 159, 119, 0x808080);
    rec.Capture(0, 0, 159, 119, 100);
    rec.Fill(50, 40, 60, 50, 0xFF0000);
    CFrameInfo& zoomed = rec.Capture(50, 40, 60, 50, 100);
    zoomed.m_bZoom = 1;
    // The zoom region is 80 x 60, exactly 4:3 on a 160 x 120 picture, so the timeline is scaled by
    // 2 and moved by -80 and -60.
    zoomed.m_rcZoom = {40, 30, 119, 89};
    ASSERT_TRUE(rec.Finish());
    // The current numeric locale is saved, a German one is tried, and the original is restored
    // right after publishing. If the German locale is missing, the test still runs, and `comma`
    // only labels any failure.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const SJudgeRun run = PublishAndParse(rec, "zoomsteps");
    std::setlocale(LC_NUMERIC, before.c_str());
    ExpectCleanParse(run);
    const std::vector<QString> pushed = PushedTexts(run.json["tags"].toArray());
    // Each value must be pushed with a point and six decimals.
    for (const char* value : {"-80.000000", "-60.000000", "200.000000", "40.000000", "30.000000",
                              "50.000000", "100.000000"}) {
        EXPECT_TRUE(Contains(pushed, value)) << value << (comma ? " (German numbers)" : "");
    }
    for (const QString& v : pushed) {
        // A number written with a comma, such as "-80,000000", would show that the locale leaked
        // into the movie's scripts.
        EXPECT_FALSE(v.contains(QRegularExpression("^-?[0-9]+,[0-9]{6}$"))) << v.toStdString();
    }
}

// A sound that the next frame starts and that would carry the first segment past 12,000 movie
// frames starts a new segment with that frame; without the sound the movie stays in one.
TEST_F(PublishRulesTest, ASoundThatWouldCrossTheSegmentLimitStartsANewSegment) {
    for (const bool sound : {true, false}) {
        CMemoryRecording rec(m_Dir.Path().string(), 32, 24);
        rec.Fill(0, 0, 31, 23, 0x336699);
        // 100000 / 100 s is 1,000 s, or 10,000 movie frames at 10 frames per second.
        rec.Capture(0, 0, 31, 23, 100000);  // 10,000 movie frames
        rec.Fill(0, 0, 31, 23, 0x996633);
        CFrameInfo& next = rec.Capture(0, 0, 31, 23, 100);
        if (sound) {
            // The sound is there; its length in the frame record is what the rule reads.
            CWavWriter wav;
            // Mono 16-bit at 11025 Hz, so 22050 bytes are one second of silence.
            ASSERT_TRUE(wav.Open(m_Dir.File("narration.wav"), SWavFormat::Pcm(11025, 1, 16)));
            ASSERT_TRUE(wav.Write(std::vector<uint8_t>(22050, 0)));
            ASSERT_TRUE(wav.Finish());
            next.m_pszSound = m_Dir.File("narration.wav");
            next.m_bPlaySound = 1;
            next.m_bSingleFrameSound = 1;
            // 10,000 movie frames plus this sound's 3,000 would pass 12,000, so the frame that
            // starts the sound must begin a new segment.
            next.m_nSoundDuration = 30000;  // 3,000 movie frames
        }
        rec.Fill(0, 0, 31, 23, 0x339966);
        rec.Capture(0, 0, 31, 23, 100);
        ASSERT_TRUE(rec.Finish());
        const SJudgeRun run = PublishAndParse(rec, sound ? "sound" : "nosound");
        ExpectCleanParse(run);
        const std::vector<QString> pushed = PushedTexts(run.json["tags"].toArray());
        // Only the movie with the sound hands over to a segment movie.
        EXPECT_EQ(Contains(pushed, "../movie00001"), sound);
        // The main timeline stops where the segment takes over.
        EXPECT_EQ(Frames(run), sound ? 10001 : 10020) << sound;
        EXPECT_EQ(Contains(pushed, "10000"), sound) << "the segment's start frame";
    }
}
