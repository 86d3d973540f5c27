// `quillo publish` on a project whose frames carry talk bubbles and chapters, as a user runs it:
// the publish runs on a worker thread while the bubbles need the font engine of the main one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

class PublishOverlayCommandTest : public ::testing::Test {
protected:
    // Runs `quillo` in the test's folder; its exit code (128 + signal when it crashed).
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

    CTempDir m_dir;
    std::string m_output;
};

TEST_F(PublishOverlayCommandTest, ProjectWithBubblesPublishesAndExitsCleanly) {
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/with bubbles #1.lumo";
    std::filesystem::copy_file(dir + "/ex/example.lumo", project);
    ASSERT_EQ(Run({"edit", project, "--frame", "2", "--bubble", "Open the menu\nand save",
                   "--style", "Plaque", "--chapter", "Start"}),
              0)
        << m_output;
    ASSERT_EQ(Run({"edit", project, "--frame", "5", "--bubble", "Done", "--style", "0"}), 0)
        << m_output;
    std::filesystem::create_directories(dir + "/out");
    const std::string movie = dir + "/out/with bubbles #1";
    EXPECT_EQ(Run({"publish", project, "-o", movie}), 0) << m_output;
    EXPECT_EQ(m_output.find("not created in the main() thread"), std::string::npos) << m_output;
    ASSERT_TRUE(std::filesystem::exists(movie + ".swf"));
    EXPECT_GT(std::filesystem::file_size(movie + ".swf"), 1000u);
}

// The speech engine runs on the publish's worker thread; the speech file it renders is removed.
TEST_F(PublishOverlayCommandTest, BubbleSpeakingOnHoverPublishes) {
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/ex/example.lumo";
    ASSERT_EQ(Run({"edit", project, "--frame", "2", "--bubble", "Open the menu", "--speech", "",
                   "--hover", "--hotspot", "10,10,60,40"}),
              0)
        << m_output;
    const std::string movie = dir + "/spoken";
    EXPECT_EQ(Run({"publish", project, "-o", movie}), 0) << m_output;
    ASSERT_TRUE(std::filesystem::exists(movie + ".swf"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("QLtemptalkbubble"), std::string::npos)
            << entry.path();
    }
}

// An image hotspot and the chapter index beside the picture, from `quillo edit` to the movie: the
// stage grows by the index panel, and a missing picture is reported while the movie is made.
TEST_F(PublishOverlayCommandTest, ImageHotspotAndIndexBesideThePicture) {
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/ex/example.lumo";
    const std::string picture = dir + "/pointer #2.png";
    ASSERT_EQ(Run({"frame", project, "1", picture}), 0) << m_output;
    ASSERT_EQ(Run({"edit", project, "--frame", "2", "--hotspot", "10,10,40,30", "--hotspot-style",
                   "Image", "--image", picture, "--image-scale", "10,10", "--chapter", "Start"}),
              0)
        << m_output;
    ASSERT_EQ(Run({"edit", project, "--frame", "4", "--chapter", "Saving the file"}), 0)
        << m_output;
    // The page shows the movie at its stage width: the picture's, plus the panel beside it.
    auto pageWidth = [&](const std::string& base, const std::string& where) {
        EXPECT_EQ(
            Run({"publish", project, "-o", dir + "/" + base, "--html", "--chapter-index", where}),
            0)
            << m_output;
        std::ifstream in(dir + "/" + base + ".htm");
        const std::string page{std::istreambuf_iterator<char>(in), {}};
        const size_t at = page.find("width: min(");
        return at == std::string::npos ? 0 : std::stoi(page.substr(at + 11));
    };
    EXPECT_EQ(pageWidth("over", "over"), 320);
    EXPECT_GT(pageWidth("beside", "beside"), 320 + 40);

    std::filesystem::remove(picture);
    EXPECT_EQ(Run({"publish", project, "-o", dir + "/gone"}), 1) << m_output;
    EXPECT_NE(m_output.find("picture of the hotspot on frame 2"), std::string::npos) << m_output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/gone.swf")) << "the movie is still made";

    EXPECT_EQ(Run({"publish", project, "-o", dir + "/bad", "--chapter-index", "left"}), 2)
        << m_output;
    EXPECT_NE(m_output.find("over or beside"), std::string::npos) << m_output;
}

}  // namespace
