// A recording with the mouse resting at five places, published with halo and shadow: each rest
// is a frame as long as the rest, and in the player the cursor, its shadow and its halo lie where
// `quillo frame --overlays` draws them.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/ScriptedPrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/stream/FrameCompositor.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrawer.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"
#include "tests/swf/SwfJudges.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// One rest of the mouse as found in the saved project: the frame that shows it longest, the movie
// time halfway through that frame, and the cursor's top-left corner as the frame stores it, not
// the hot spot the mouse was moved to.
struct SRest {
    uint32_t nFrame;  // 0-based
    double fMiddle;   // seconds into the movie
    int nX;
    int nY;
};

// The mean channel difference between the shot moved by (dx, dy) and the picture, over the
// square of `half` pixels around (cx, cy).
double WindowDiff(const QImage& shot, const QImage& picture, int cx, int cy, int half, int dx,
                  int dy) {
    // `n` counts channels, three per compared pixel, so the result is the mean difference of one
    // channel, from 0 to 255. A pixel is skipped when it or its shifted partner lies off the 320 x
    // 240 screen, and 255 is returned when every pixel was skipped.
    double total = 0;
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH || x + dx < 0 || y + dy < 0 || x + dx >= kW ||
                y + dy >= kH) {
                continue;
            }
            const QRgb a = shot.pixel(x + dx, y + dy);
            const QRgb b = picture.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
            n += 3;
        }
    }
    return n > 0 ? total / n : 255;
}

class CursorOverlayCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the movie tools the test is skipped rather than failed; a private X server that
        // did not start is a failure.
        const std::string missing = CSwfJudges::Missing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
    }

    // Runs the program with a settings folder of the test's own and returns its exit code; what it
    // printed is kept in `m_output` for the failure messages.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), QUILLO_BIN);
        const std::string log = m_dir.File("run.log");
        const pid_t pid =
            SpawnProgramTo(args, {"QUILLO_SETTINGS_DIR=" + m_dir.File("settings")}, log);
        const int code = WaitForExit(pid, 300);
        std::ifstream in(log);
        m_output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return code;
    }

    CXvfbServer m_server{{kW, kH, true}};
    CTempDir m_dir;
    std::string m_output;
};

TEST_F(CursorOverlayCommand, ThePlayerShowsTheCursorWhereTheFrameCommandDrawsIt) {
    CTestDrawer drawer(m_server.Display());
    CXTestInput input(m_server.Display());
    ASSERT_TRUE(drawer.Ok() && input.Ok());
    // A checkerboard of 40-pixel squares in two colours; the halo check at the end counts the
    // pixels that are neither of them.
    for (int y = 0; y < kH; y += 40) {
        for (int x = 0; x < kW; x += 40) {
            drawer.Fill(x, y, 40, 40, ((x + y) / 40) % 2 == 0 ? 0xE8E8E8 : 0x3A6EA5);
        }
    }
    // The mouse starts away from every rest, so the first move to (60, 50) is a real change the
    // recorder sees.
    input.MoveTo(20, 20);
    input.Sync();
    const std::string project = m_dir.File("rest #1.lumo");
    const pid_t recorder = SpawnProgramTo(
        {QUILLO_BIN, "record", project, "--display", m_server.Display(), "--seconds", "8"},
        {"QUILLO_SETTINGS_DIR=" + m_dir.File("settings")}, m_dir.File("rec.log"));
    ASSERT_GT(recorder, 0);
    // Gives the recorder time to start before the first rest. Five rests of 1.1 s each end about
    // 6.2 s in, inside the 8 s recording.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int rests[][2] = {{60, 50}, {250, 40}, {150, 130}, {30, 200}, {290, 210}};
    for (const auto& rest : rests) {
        input.MoveTo(rest[0], rest[1]);
        input.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    ASSERT_EQ(WaitForExit(recorder, 60), 0);

    // Where the mouse rested, from the saved project, and when the movie shows it: each rest is
    // one frame, at the rest's place, lasting about as long as the rest.
    std::vector<SRest> chosen(std::size(rests));
    {
        CDemoProject demo;
        CScriptedPrompter prompter;
        CProjectFile file(demo, prompter, {.bReadOnly = true});
        ASSERT_TRUE(file.Open(project)) << prompter.Transcript();
        ASSERT_TRUE(demo.m_CursorImages.m_bPresent);
        // Walking the frames gives each its cursor place from the stream where it has none.
        CFrameCompositor compositor(demo);
        compositor.SetSources(file.StreamSources());
        double start = 0;
        std::vector<double> longest(std::size(rests), 0);
        std::string seen;
        // Only a frame whose cursor image is known can be matched, because the rest point is
        // compared with the cursor's corner plus the image's hot spot. A rest seen on several
        // frames keeps the longest, and `start` adds up the earlier durations, which are stored in
        // hundredths of a second, to place the middle of that frame in the movie.
        for (uint32_t i = 0; i < demo.FrameCount(); ++i) {
            compositor.GoToFrame(i);
            const CFrameInfo& frame = *demo.FrameAt(i);
            const double seconds = frame.m_nDuration / 100.0;
            const CCursorImage* pImage =
                demo.m_CursorImages.Find(frame.m_hCursor, frame.m_nCursorSource);
            for (size_t k = 0; pImage != nullptr && k < std::size(rests); ++k) {
                if (frame.m_nCursorX + pImage->m_nHotX == rests[k][0] &&
                    frame.m_nCursorY + pImage->m_nHotY == rests[k][1] && seconds > longest[k]) {
                    longest[k] = seconds;
                    chosen[k] = {i, start + seconds / 2, frame.m_nCursorX, frame.m_nCursorY};
                }
            }
            // `seen` lists every frame as duration@x,y#cursor, so a failed rest shows what was
            // recorded instead.
            seen += std::to_string(frame.m_nDuration) + "@" + std::to_string(frame.m_nCursorX) +
                    "," + std::to_string(frame.m_nCursorY) + "#" + std::to_string(frame.m_hCursor) +
                    " ";
            start += seconds;
        }
        for (size_t k = 0; k < std::size(rests); ++k) {
            // Each rest lasted 1.1 s, so a frame shorter than 0.8 s means the rest was split up or
            // not found.
            ASSERT_GE(longest[k], 0.8) << "rest " << k << ": " << seen;
        }
    }

    const std::vector<std::string> mouse = {"--highlight", "on",     "--shadow",      "on",
                                            "--color",     "FF4000", "--click-sound", "off",
                                            "--key-sound", "off"};
    std::vector<std::string> publish = {"publish",       project, "-o", m_dir.File("rest"),
                                        "--no-controls", "--fps", "10"};
    publish.insert(publish.end(), mouse.begin(), mouse.end());
    ASSERT_EQ(Run(publish), 0) << m_output;
    std::string times;
    // The times go to the renderer as "1.23,4.56,..."; the same "%.2f" spelling is used for the
    // shot names read back below, so each name matches its time.
    for (const SRest& r : chosen) {
        char t[16];
        std::snprintf(t, sizeof t, "%.2f", r.fMiddle);
        times += (times.empty() ? "" : ",") + std::string(t);
    }
    const std::string shots = m_dir.File("shots");
    const SJudgeRun rendered = CSwfJudges::Render(m_dir.File("rest.swf"), shots, times);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;

    for (const SRest& r : chosen) {
        // The frame command numbers frames from 1, while `nFrame` is 0-based.
        const std::string png = m_dir.File("frame" + std::to_string(r.nFrame + 1) + ".png");
        std::vector<std::string> frame = {"frame", project, std::to_string(r.nFrame + 1), png,
                                          "--overlays"};
        frame.insert(frame.end(), mouse.begin(), mouse.end());
        ASSERT_EQ(Run(frame), 0) << m_output;
        char name[32];
        std::snprintf(name, sizeof name, "/shot-%.2f.png", r.fMiddle);
        const QImage shot = QImage(QString::fromStdString(shots + name));
        const QImage drawn = QImage(QString::fromStdString(png));
        ASSERT_FALSE(shot.isNull() || drawn.isNull()) << name;
        // The halo reaches about 16 pixels around a cursor of about 16 x 16.
        const int cx = r.nX + 8;
        const int cy = r.nY + 8;
        int bestX = 0;
        int bestY = 0;
        double best = std::numeric_limits<double>::max();
        // Tries every shift of up to 3 pixels each way and keeps the one where the shot matches
        // the drawn picture best. The player must agree with the frame command to within 1 pixel,
        // with a mean difference below 3 per channel.
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const double d = WindowDiff(shot, drawn, cx, cy, 24, dx, dy);
                if (d < best) {
                    best = d;
                    bestX = dx;
                    bestY = dy;
                }
            }
        }
        EXPECT_LE(std::abs(bestX), 1) << "frame " << r.nFrame + 1;
        EXPECT_LE(std::abs(bestY), 1) << "frame " << r.nFrame + 1;
        EXPECT_LT(best, 3.0) << "frame " << r.nFrame + 1;
        // The halo tints a wide area around the cursor.
        int tinted = 0;
        for (int y = std::max(0, cy - 20); y < std::min(kH, cy + 20); ++y) {
            for (int x = std::max(0, cx - 20); x < std::min(kW, cx + 20); ++x) {
                // The alpha byte is masked off so that only the colour is compared with the two
                // board colours. More than 300 of the 1600 pixels in the 40 x 40 square must
                // differ from the board.
                const QRgb p = drawn.pixel(x, y) & 0xFFFFFF;
                tinted += p != 0xE8E8E8 && p != 0x3A6EA5 ? 1 : 0;
            }
        }
        EXPECT_GT(tinted, 300) << "frame " << r.nFrame + 1;
    }
}

}  // namespace
