// A minute of the scripted scene, recorded with `quillo record` and published with
// `quillo publish`, is rebuilt from the movie's own tags frame by frame and held against the
// project's picture at the same time; so is a sample of the forty-minute movie made from forty
// copies of that recording, which runs over several segments. The scene moves a box that comes
// back to earlier places, types text, counts and restarts a bar, so areas return to pictures
// shown long before. Only JPEG areas may differ, within their quality.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScriptedPrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "project/stream/FrameCompositor.h"
#include "publish/CursorStep.h"
#include "tests/publish/MovieRebuild.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScenePlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"
#include "tests/swf/SwfJudges.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A small screen keeps the forty-minute publish short; the scene scales its travel to it, so the
// box comes back to its places and the bar restarts every 13 seconds.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSeconds = 60;
constexpr int kCopies = 40;
constexpr uint32_t kSamples = 200;
// A JPEG area may differ from the picture by at most this much in one channel, and a frame's
// JPEG pixels together by no more than this peak signal-to-noise ratio allows.
constexpr int kJpegMaxChannel = 96;
constexpr double kJpegMinPsnr = 30.0;

std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one recording gives both tests: made once, kept for the test program's run.
struct SRecording {
    std::unique_ptr<CTempDir> dir;
    std::string project;
    std::string error;
    std::vector<std::string> env;
};
SRecording* g_recording = nullptr;

// Runs quillo; its output goes to DIR/log-NAME. An empty text when it ended well, else why not.
std::string RunQuillo(const std::vector<std::string>& args, const std::string& name, int seconds) {
    const std::string log = g_recording->dir->File("log-" + name);
    std::vector<std::string> all = {QUILLO_BIN};
    all.insert(all.end(), args.begin(), args.end());
    const Clock::time_point start = Clock::now();
    const int code = WaitForExit(SpawnProgramTo(all, g_recording->env, log), seconds);
    std::fprintf(stderr, "quillo %s: %.1f s\n", name.c_str(), SecondsSince(start));
    return code == 0
               ? std::string()
               : "quillo " + name + " ended with " + std::to_string(code) + ": " + ReadText(log);
}

// The project's pictures and the movie frame at which each project frame starts: the frames
// play for their durations from the movie's first picture on, each for one movie frame at least.
class CProjectPictures {
public:
    bool Open(const std::string& path, std::string& why) {
        m_pFile = std::make_unique<CProjectFile>(m_project, m_prompter,
                                                 SProjectFileHooks{.bReadOnly = true});
        if (!m_pFile->Open(path)) {
            why = path + " does not open: " + m_prompter.Transcript();
            return false;
        }
        m_pCompositor = std::make_unique<CFrameCompositor>(m_project);
        // The movie shows the recorded cursor as an object of its own, which the test leaves
        // out of the movie; the pictures are compared without it.
        m_pCompositor->Options().bTableCursorApart = true;
        m_pCompositor->SetSources(m_pFile->StreamSources());
        RegisterFollowingPictures(m_project, *m_pCompositor);
        return true;
    }
    ~CProjectPictures() {
        if (m_pCompositor) {
            m_pFile->LeaveProject();
        }
    }

    // A frame that changes nothing but the cursor and is over within its movie frame shares that
    // movie frame with the next one, which the movie then shows; the cursor is not in the movie,
    // so such a frame's picture is its predecessor's.
    void Time(uint32_t firstMovieFrame, double fps) {
        const auto due = [&](int64_t hundredths) {
            return int64_t(firstMovieFrame) + int64_t(std::floor(double(hundredths) * fps / 100));
        };
        int64_t sum = 0;  // 1/100 s
        int64_t next = 0;
        const uint32_t count = m_project.FrameCount();
        for (uint32_t i = 0; i < count; ++i) {
            const CFrameInfo& frame = *m_project.FrameAt(i);
            const int64_t at = std::max(next, due(sum));
            m_starts.push_back(uint32_t(at));
            sum += frame.m_nDuration;
            const bool folded = i > 0 && i + 1 < count && CCursorStep::ChangesOnlyCursor(frame) &&
                                due(sum) <= at && SamePictureAsPrevious(i);
            next = folded ? at : at + 1;
        }
    }
    bool AllTimed() const {
        for (uint32_t i = 0; i < m_project.FrameCount(); ++i) {
            if (m_project.FrameAt(i)->m_nDuration <= 0) {
                return false;
            }
        }
        return true;
    }
    // The project frame shown at `movieFrame`, or -1 before the first picture.
    int64_t FrameAt(uint32_t movieFrame) const {
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), movieFrame);
        return int64_t(after - m_starts.begin()) - 1;
    }
    const std::vector<uint32_t>& Picture(uint32_t index) {
        m_pCompositor->GoToFrame(index);
        return m_pCompositor->ShownPicture().m_Pixels;
    }
    CDemoProject& Project() { return m_project; }

private:
    bool SamePictureAsPrevious(uint32_t index) {
        const std::vector<uint32_t> previous = Picture(index - 1);
        return Picture(index) == previous;
    }

    CDemoProject m_project;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CProjectFile> m_pFile;
    std::unique_ptr<CFrameCompositor> m_pCompositor;
    std::vector<uint32_t> m_starts;
};

struct SFrameDiff {
    int nExactWrong = 0;  // pixels of lossless areas that differ
    int nJpegMaxChannel = 0;
    double fJpegPsnr = 99;
    double fPsnr = 99;  // over the whole picture
};

double Psnr(double squares, double values) {
    return squares == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * values / squares);
}

SFrameDiff Diff(const SRebuiltPicture& movie, const std::vector<uint32_t>& picture) {
    SFrameDiff diff;
    double squares = 0;
    double jpegSquares = 0;
    double jpegValues = 0;
    for (size_t i = 0; i < movie.pixels.size(); ++i) {
        const uint32_t a = movie.pixels[i];
        const uint32_t b = picture[i] & 0xFFFFFF;
        int worst = 0;
        double pixelSquares = 0;
        for (int s = 0; s < 24; s += 8) {
            const int d = std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
            worst = std::max(worst, d);
            pixelSquares += double(d) * d;
        }
        squares += pixelSquares;
        if (movie.jpeg[i] != 0) {
            jpegSquares += pixelSquares;
            jpegValues += 3;
            diff.nJpegMaxChannel = std::max(diff.nJpegMaxChannel, worst);
        } else if (worst != 0) {
            ++diff.nExactWrong;
        }
    }
    diff.fPsnr = Psnr(squares, 3.0 * double(movie.pixels.size()));
    diff.fJpegPsnr = Psnr(jpegSquares, jpegValues);
    return diff;
}

// With QUILLO_KEEP_SHOTS set, a wrong frame's rebuilt and expected pictures go there.
void KeepPictures(const std::string& name, const SRebuiltPicture& movie,
                  const std::vector<uint32_t>& picture) {
    const char* keep = std::getenv("QUILLO_KEEP_SHOTS");
    if (keep == nullptr) {
        return;
    }
    fs::create_directories(keep);
    QImage rebuilt(reinterpret_cast<const uchar*>(movie.pixels.data()), kWidth, kHeight,
                   QImage::Format_RGB32);
    QImage expected(reinterpret_cast<const uchar*>(picture.data()), kWidth, kHeight,
                    QImage::Format_RGB32);
    rebuilt.save(QString::fromStdString(std::string(keep) + "/" + name + "-movie.png"));
    expected.save(QString::fromStdString(std::string(keep) + "/" + name + "-project.png"));
}

// Publishes `project` as DIR/BASE.swf, rebuilds the movie frames `which` picks and compares
// each with the project's picture at its time. Returns the frames checked.
uint32_t CheckMovie(const std::string& project, const std::string& base,
                    const std::function<std::vector<uint32_t>(const CMovieRebuild&)>& which) {
    const std::string movie = g_recording->dir->File(base + ".swf");
    const std::string published =
        RunQuillo({"publish", project, "-o", g_recording->dir->File(base), "--mouse", "off"},
                  "publish-" + base, 3000);
    EXPECT_EQ(published, "");
    if (!published.empty()) {
        return 0;
    }
    Clock::time_point start = Clock::now();
    const SJudgeRun parsed = CSwfJudges::Parse(movie);
    std::fprintf(stderr, "parse %s: %.1f s, %zu bytes of report\n", base.c_str(),
                 SecondsSince(start), parsed.output.size());
    EXPECT_EQ(parsed.exitCode, 0)
        << parsed.json["errors"].toArray().first().toString().toStdString();

    start = Clock::now();
    CMovieRebuild rebuild;
    EXPECT_TRUE(rebuild.Open(movie, parsed.json, kWidth, kHeight)) << rebuild.Error();
    CProjectPictures pictures;
    std::string why;
    EXPECT_TRUE(pictures.Open(project, why)) << why;
    if (!why.empty() || !rebuild.Error().empty()) {
        return 0;
    }
    EXPECT_EQ(pictures.Project().m_nWidth, kWidth);
    EXPECT_EQ(pictures.Project().m_nHeight, kHeight);
    EXPECT_TRUE(pictures.AllTimed()) << "a recorded frame without a duration";
    const double fps = parsed.json["header"].toObject()["frameRate"].toDouble();
    pictures.Time(rebuild.FirstPictureFrame(), fps);

    uint32_t checked = 0;
    uint32_t wrong = 0;
    SRebuiltPicture shown;
    for (uint32_t m : which(rebuild)) {
        const int64_t index = pictures.FrameAt(m);
        if (index < 0) {
            continue;
        }
        if (!rebuild.Frame(m, shown)) {
            ADD_FAILURE() << "movie frame " << m << ": " << rebuild.Error();
            return checked;
        }
        const std::vector<uint32_t>& picture = pictures.Picture(uint32_t(index));
        const SFrameDiff diff = Diff(shown, picture);
        ++checked;
        const bool ok = diff.nExactWrong == 0 && diff.nJpegMaxChannel <= kJpegMaxChannel &&
                        diff.fJpegPsnr >= kJpegMinPsnr;
        if (!ok && ++wrong <= 5) {
            ADD_FAILURE() << base << ": movie frame " << m << " (project frame " << index + 1
                          << "): " << diff.nExactWrong << " wrong pixels of lossless areas, "
                          << "JPEG areas: largest difference " << diff.nJpegMaxChannel << ", "
                          << diff.fJpegPsnr << " dB; whole picture " << diff.fPsnr << " dB";
            KeepPictures(base + "-" + std::to_string(m), shown, picture);
        }
    }
    EXPECT_EQ(wrong, 0u) << base << ": of " << checked << " frames checked";
    std::fprintf(stderr, "compare %s: %u frames in %.1f s; highest depth %d\n", base.c_str(),
                 checked, SecondsSince(start), rebuild.HighestDepth());
    return checked;
}

class RecordedMovieTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_recording = new SRecording;
        g_recording->dir = std::make_unique<CTempDir>();
        if (!CSwfJudges::Missing().empty()) {
            return;
        }
        g_recording->env = {"XDG_RUNTIME_DIR=" + g_recording->dir->Path().string()};
        CXvfbServer xvfb({.width = kWidth, .height = kHeight});
        if (!xvfb.Running()) {
            g_recording->error = "no X server: " + xvfb.Error();
            return;
        }
        CScenePlayer scene(QUILLO_SCENE_BIN, xvfb.Display(), kSeconds + 5);
        if (!scene.WaitUntilShown()) {
            g_recording->error = "the scene did not show";
            return;
        }
        g_recording->project = g_recording->dir->File("scene.lumo");
        g_recording->error =
            RunQuillo({"record", g_recording->project, "--display", xvfb.Display(), "--temp",
                       g_recording->dir->Path().string(), "--seconds", std::to_string(kSeconds)},
                      "record", kSeconds + 120);
    }
    static void TearDownTestSuite() {
        delete g_recording;
        g_recording = nullptr;
    }
    void SetUp() override {
        const std::string missing = CSwfJudges::Missing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(g_recording->error, "");
    }
};

TEST_F(RecordedMovieTest, EveryFrameOfAMinuteShowsTheRecordedPicture) {
    const uint32_t checked = CheckMovie(g_recording->project, "minute", [](const CMovieRebuild& r) {
        std::vector<uint32_t> all(r.FrameCount());
        std::iota(all.begin(), all.end(), 0u);
        return all;
    });
    EXPECT_GE(checked, uint32_t(kSeconds * 10 - 20));
}

// Forty copies make a movie of several segments, each a timeline of its own whose display list
// starts anew, and a first segment of thousands of placements.
TEST_F(RecordedMovieTest, AFortyMinuteMovieShowsTheRecordedPicturesAcrossItsSegments) {
    const std::string combined = g_recording->dir->File("forty.lumo");
    std::vector<std::string> args = {"combine", combined};
    args.insert(args.end(), kCopies, g_recording->project);
    args.push_back("--editing-only");
    ASSERT_EQ(RunQuillo(args, "combine", 600), "");
    std::vector<uint32_t> starts;
    const uint32_t checked = CheckMovie(combined, "forty", [&](const CMovieRebuild& r) {
        starts = r.SegmentStarts();
        std::vector<uint32_t> frames;
        for (uint32_t k = 0; k < kSamples; ++k) {
            frames.push_back(uint32_t(uint64_t(r.FrameCount() - 1) * k / (kSamples - 1)));
        }
        for (uint32_t s : starts) {
            frames.insert(frames.end(), {s - 1, s, s + 1});
        }
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        return frames;
    });
    EXPECT_GE(starts.size(), 3u) << "the movie should run over several segments";
    EXPECT_GE(checked, kSamples);
}

}  // namespace
