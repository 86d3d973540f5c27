// The own player shows the frames of a published movie as the outside player does: the example
// project, published with its control bar, rendered by both at the same moments.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/player/PictureCompare.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

int RunTo(const std::vector<std::string>& args, const std::string& output,
          const std::vector<std::string>& env = {}) {
    return WaitForExit(SpawnProgramTo(args, env, output), 300);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PlayerAgreement, PublishedExampleMatchesTheOutsidePlayer) {
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CTempDir dir;
    const std::string log = dir.File("log.txt");
    ASSERT_EQ(RunTo({QUILLO_CLI, "example", dir.File("ex")}, log), 0) << ReadText(log);
    const std::string movie = dir.File("movie.swf");
    // The page beside the movie needs the web player's files, which this test does not use.
    RunTo({QUILLO_CLI, "publish", dir.File("ex/example.lumo"), "-o", dir.File("movie"), "--fps",
           "10"},
          log, {"QUILLO_SETTINGS_DIR=" + dir.File("settings")});
    ASSERT_TRUE(std::filesystem::exists(movie)) << ReadText(log);
    ASSERT_EQ(RunTo({QUILLO_CLI, "play", movie}, log), 0) << ReadText(log);
    const std::string played = ReadText(log);
    const size_t at = played.find("\n  frames ");
    ASSERT_NE(at, std::string::npos) << played;
    std::istringstream counts(played.substr(at + 10));
    int frames = 0;
    std::string word;
    double fps = 0;
    counts >> frames >> word >> fps;
    ASSERT_GT(frames, 0) << played;
    ASSERT_GT(fps, 0) << played;
    // Frame k is on the outside player's screen from k/fps to (k+1)/fps.
    std::vector<int> chosen;
    for (int k = 1; k <= frames && chosen.size() < 20; k += std::max(1, frames / 20)) {
        chosen.push_back(k);
    }
    std::ostringstream times;
    for (size_t i = 0; i < chosen.size(); ++i) {
        times << (i ? "," : "") << std::fixed << (chosen[i] + 0.5) / fps;
    }
    const SJudgeRun rendered = CSwfJudges::Render(movie, dir.File("ruffle"), times.str());
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    const QJsonArray shots = rendered.json["shots"].toArray();
    ASSERT_EQ(shots.size(), qsizetype(chosen.size()));
    // The outside player's clock may land a frame early or late at a scene change: the best of
    // the frame and its neighbours must agree.
    for (size_t i = 0; i < chosen.size(); ++i) {
        const QImage outside(shots[qsizetype(i)].toObject()["path"].toString());
        SDiff best;
        for (int k = std::max(1, chosen[i] - 1); k <= std::min(frames, chosen[i] + 1); ++k) {
            const std::string own = dir.File("own-" + std::to_string(k) + ".png");
            if (!std::filesystem::exists(own)) {
                ASSERT_EQ(
                    RunTo({QUILLO_CLI, "play", movie, "--frame", std::to_string(k), "--png", own},
                          log),
                    0)
                    << ReadText(log);
            }
            const SDiff diff = Compare(QImage(QString::fromStdString(own)), outside);
            if (diff.share < best.share) {
                best = diff;
            }
        }
        EXPECT_LT(best.share, kMaxDifferingShare)
            << "frame " << chosen[i] << ": " << best.share * 100 << "% of pixels differ, worst "
            << best.worst;
    }
}

// Clicks on the bar's pause and next buttons give the same later frame in both players.
TEST(PlayerAgreement, BarClicksGiveTheSameFrame) {
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    CTempDir dir;
    const std::string log = dir.File("log.txt");
    ASSERT_EQ(RunTo({QUILLO_CLI, "example", dir.File("ex")}, log), 0) << ReadText(log);
    const std::string movie = dir.File("movie.swf");
    RunTo({QUILLO_CLI, "publish", dir.File("ex/example.lumo"), "-o", dir.File("movie"), "--fps",
           "10"},
          log, {"QUILLO_SETTINGS_DIR=" + dir.File("settings")});
    ASSERT_TRUE(std::filesystem::exists(movie)) << ReadText(log);
    const std::string plain = dir.File("own-plain.png");
    ASSERT_EQ(RunTo({QUILLO_CLI, "play", movie, "--frame", "10", "--png", plain}, log), 0)
        << ReadText(log);
    // The example's bar at 10 frames per second: pause at the left, next at the right. Both
    // players get the click inside frame 6, clear of the early frames where the bar's play
    // button turns into the pause button: a press and release that straddle that change land on
    // two different buttons and do nothing.
    for (const std::string button : {"68,211", "304,211"}) {
        SCOPED_TRACE(button);
        const SJudgeRun rendered =
            CSwfJudges::Render(movie, dir.File("ruffle-" + button), "1.05", {button + "@0.55"});
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        const std::string own = dir.File("own-" + button + ".png");
        ASSERT_EQ(RunTo({QUILLO_CLI, "play", movie, "--frame", "10", "--png", own, "--click",
                         button + "@6"},
                        log),
                  0)
            << ReadText(log);
        const QImage outside(rendered.json["shots"].toArray()[0].toObject()["path"].toString());
        const SDiff diff = Compare(QImage(QString::fromStdString(own)), outside);
        EXPECT_LT(diff.share, kMaxDifferingShare)
            << diff.share * 100 << "% of pixels differ, worst " << diff.worst;
        // The bar changes little of the picture, so the click must also be what brings the
        // frames together: without it the own frame is further from the outside one.
        const SDiff unclicked = Compare(QImage(QString::fromStdString(plain)), outside);
        EXPECT_LT(diff.share, unclicked.share);
    }
}

}  // namespace
