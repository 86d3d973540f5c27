// `quillo publish` on a project whose frames carry talk bubbles, chapters and sounds, as a user
// runs it: the publish runs on a worker thread while the bubbles need the font engine of the main
// one.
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
        // The binary's path goes in front of the arguments, so callers pass only the subcommand
        // and its options.
        args.insert(args.begin(), QUILLO_BIN);
        const std::string log = m_dir.File("run.log");
        // QUILLO_SETTINGS_DIR is set to a folder inside the test's directory. Each run of a test
        // therefore reads and writes settings there. Output goes to run.log, which the next call
        // reuses.
        const pid_t pid =
            SpawnProgramTo(args, {"QUILLO_SETTINGS_DIR=" + m_dir.File("settings")}, log);
        // A nonzero code can come from the program itself (1 and 2 are checked below) or, per the
        // comment above, from a crash as 128 + signal.
        const int code = WaitForExit(pid, 300);
        std::ifstream in(log);
        // The whole log replaces the previous run's text in m_output. Every assertion streams it,
        // so a failure shows what the program printed.
        m_output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return code;
    }

    CTempDir m_dir;
    std::string m_output;
};

// The example project is copied to a name with a space and a '#'. Publishing must then cope with
// those characters in both the project path and the output path.
TEST_F(PublishOverlayCommandTest, ProjectWithBubblesPublishesAndExitsCleanly) {
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/with bubbles #1.lumo";
    std::filesystem::copy_file(dir + "/ex/example.lumo", project);
    // The bubble text holds a newline, so frame 2 gets a two-line bubble; its style is given by
    // name and the frame also opens a chapter.
    ASSERT_EQ(Run({"edit", project, "--frame", "2", "--bubble", "Open the menu\nand save",
                   "--style", "Plaque", "--chapter", "Start"}),
              0)
        << m_output;
    ASSERT_EQ(Run({"edit", project, "--frame", "5", "--bubble", "Done", "--style", "0"}), 0)
        << m_output;
    std::filesystem::create_directories(dir + "/out");
    const std::string movie = dir + "/out/with bubbles #1";
    // The output is named without an extension; the checks below expect ".swf" to be added.
    EXPECT_EQ(Run({"publish", project, "-o", movie}), 0) << m_output;
    // An exit code of 0 alone would not catch this message, which is printed when a font object is
    // made off the main thread while the publish runs on its worker.
    EXPECT_EQ(m_output.find("not created in the main() thread"), std::string::npos) << m_output;
    ASSERT_TRUE(std::filesystem::exists(movie + ".swf"));
    // The size floor makes an empty or near-empty movie file fail, not just a missing one.
    EXPECT_GT(std::filesystem::file_size(movie + ".swf"), 1000u);
}

// The speech engine runs on the publish's worker thread; the speech file it renders is removed.
TEST_F(PublishOverlayCommandTest, BubbleSpeakingOnHoverPublishes) {
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/ex/example.lumo";
    // "--speech" is given an empty value; with "--hover" and a hotspot rectangle, the bubble is
    // spoken when the pointer is over that area.
    ASSERT_EQ(Run({"edit", project, "--frame", "2", "--bubble", "Open the menu", "--speech", "",
                   "--hover", "--hotspot", "10,10,60,40"}),
              0)
        << m_output;
    const std::string movie = dir + "/spoken";
    EXPECT_EQ(Run({"publish", project, "-o", movie}), 0) << m_output;
    ASSERT_TRUE(std::filesystem::exists(movie + ".swf"));
    // The whole test folder is searched recursively. Any file whose name contains
    // "QLtemptalkbubble" means a rendered speech file was left behind.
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
    // This writes frame 1 out as a PNG at a path with a space and a '#'; the hotspot below uses it
    // as its image, and it is deleted later to test the missing-picture error.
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
    // Drawn over the picture, the index leaves the stage at the picture's 320; beside it, the
    // stage must grow by more than 40.
    EXPECT_EQ(pageWidth("over", "over"), 320);
    EXPECT_GT(pageWidth("beside", "beside"), 320 + 40);

    std::filesystem::remove(picture);
    // Exit code 1 reports the missing picture, yet the next check shows the movie is still
    // written.
    EXPECT_EQ(Run({"publish", project, "-o", dir + "/gone"}), 1) << m_output;
    EXPECT_NE(m_output.find("picture of the hotspot on frame 2"), std::string::npos) << m_output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/gone.swf")) << "the movie is still made";

    // An option value that is not allowed gives exit code 2, unlike the 1 for a problem found
    // while publishing.
    EXPECT_EQ(Run({"publish", project, "-o", dir + "/bad", "--chapter-index", "left"}), 2)
        << m_output;
    EXPECT_NE(m_output.find("over or beside"), std::string::npos) << m_output;
}

// The stream codec FFmpeg finds in the movie's main timeline; empty without sound.
std::string SoundCodec(const std::string& movie, const std::string& log) {
    // ffprobe reads only the first audio stream, and "csv=p=0" prints just the codec name. Its
    // exit code is ignored; a movie with no audio prints nothing, so the first token read is
    // empty.
    const pid_t pid =
        SpawnProgramTo({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0",
                        "-show_entries", "stream=codec_name", "-of", "csv=p=0", movie},
                       {}, log);
    WaitForExit(pid, 60);
    std::ifstream in(log);
    std::string codec;
    in >> codec;
    return codec;
}

TEST_F(PublishOverlayCommandTest, SoundsPutOnFramesReachTheMovieInTheChosenCodec) {
    // Only ffmpeg's presence is checked; SoundCodec and SoundShape also run /usr/bin/ffprobe.
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is missing";
    }
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/ex/example.lumo";
    const std::string narration = dir + "/narration #1.wav";
    const std::string hum = dir + "/hum.wav";
    // ffmpeg's lavfi sine source writes a 6-second and a 2-second WAV; the narration's name again
    // holds a space and a '#'.
    for (const auto& [file, seconds] : {std::pair{narration, "6"}, std::pair{hum, "2"}}) {
        const pid_t pid =
            SpawnProgramTo({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                            std::string("sine=frequency=300:duration=") + seconds, file},
                           {}, dir + "/ffmpeg.log");
        ASSERT_EQ(WaitForExit(pid, 60), 0);
    }
    // Without "--frame", the sound is set as the project's narration; frame 3 then gets the hum as
    // a looping background sound at volume 50.
    ASSERT_EQ(Run({"edit", project, "--sound", narration}), 0) << m_output;
    ASSERT_EQ(Run({"edit", project, "--frame", "3", "--sound", hum, "--background", "--loop",
                   "--volume", "50"}),
              0)
        << m_output;
    // Each pair is the "--sound" value and the name ffprobe reports for it; "adpcm" shows up as
    // "adpcm_swf".
    for (const auto& [codec, name] : {std::pair{"mp3", "mp3"}, std::pair{"adpcm", "adpcm_swf"}}) {
        const std::string movie = dir + "/" + codec;
        ASSERT_EQ(Run({"publish", project, "-o", movie, "--sound", codec, "--sound-rate", "22"}), 0)
            << m_output;
        EXPECT_EQ(SoundCodec(movie + ".swf", dir + "/probe.txt"), name);
    }
    // "--sound none" must leave the movie with no audio stream, so the probe yields an empty
    // string.
    EXPECT_EQ(Run({"publish", project, "-o", dir + "/quiet", "--sound", "none"}), 0) << m_output;
    EXPECT_EQ(SoundCodec(dir + "/quiet.swf", dir + "/probe.txt"), "");

    // Refused before the project is touched.
    EXPECT_EQ(Run({"edit", project, "--sound", dir + "/none.wav"}), 1) << m_output;
    EXPECT_NE(m_output.find("cannot be read"), std::string::npos) << m_output;
    // Each of these is refused as a usage error with code 2: volume 101, "--loop" with no sound,
    // "--sound" with no file, and an unknown codec.
    EXPECT_EQ(Run({"edit", project, "--sound", hum, "--volume", "101"}), 2) << m_output;
    EXPECT_EQ(Run({"edit", project, "--frame", "2", "--loop"}), 2) << m_output;
    EXPECT_EQ(Run({"edit", project, "--sound"}), 2) << m_output;
    EXPECT_EQ(Run({"publish", project, "--sound", "flac"}), 2) << m_output;

    // A sound that has gone is named with its frame in the error text; the movie is made.
    std::filesystem::remove(hum);
    // After the hum is deleted, publishing exits with 1 and names frame 3 and the full path, but
    // still writes gone.swf.
    EXPECT_EQ(Run({"publish", project, "-o", dir + "/gone"}), 1) << m_output;
    EXPECT_NE(m_output.find("The sound of frame 3, " + hum + ", cannot be found."),
              std::string::npos)
        << m_output;
    EXPECT_TRUE(std::filesystem::exists(dir + "/gone.swf"));
}

// The sample rate and channels of the movie's main sound, as "RATE,CHANNELS".
std::string SoundShape(const std::string& movie, const std::string& log) {
    // The two fields print as one token such as "22050,1" with no spaces, so a single >> reads the
    // whole shape.
    const pid_t pid =
        SpawnProgramTo({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0",
                        "-show_entries", "stream=sample_rate,channels", "-of", "csv=p=0", movie},
                       {}, log);
    WaitForExit(pid, 60);
    std::ifstream in(log);
    std::string shape;
    in >> shape;
    return shape;
}

TEST_F(PublishOverlayCommandTest, ASoundPresetSetsTheSoundtrackAndSingleOptionsWin) {
    if (!std::filesystem::exists("/usr/bin/ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is missing";
    }
    const std::string dir = m_dir.Path().string();
    ASSERT_EQ(Run({"example", dir + "/ex"}), 0) << m_output;
    const std::string project = dir + "/ex/example.lumo";
    const std::string narration = dir + "/narration.wav";
    // The narration is stereo ("-ac 2"), so a mono result shows the channels were actually
    // reduced.
    const pid_t pid = SpawnProgramTo({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                      "sine=frequency=300:duration=3", "-ac", "2", narration},
                                     {}, dir + "/ffmpeg.log");
    ASSERT_EQ(WaitForExit(pid, 60), 0);
    ASSERT_EQ(Run({"edit", project, "--sound", narration}), 0) << m_output;
    struct SCase {
        std::vector<std::string> options;
        const char* shape;
    };
    // A preset sets both rate and channels. "--channels" or "--sound-rate" given on their own
    // override it, whether they come before or after the preset. "--sound-rate 11" gives 11025.
    const SCase cases[] = {
        {{"--sound-preset", "high-quality"}, "44100,2"},
        {{"--sound-preset", "medium-quality"}, "22050,1"},
        {{"--channels", "stereo", "--sound-preset", "medium-quality"}, "22050,2"},
        {{"--sound-preset", "high-quality", "--sound-rate", "11", "--channels", "mono"}, "11025,1"},
    };
    for (const SCase& c : cases) {
        // Every case writes to the same preset.swf, so each probe reads the file just written.
        std::vector<std::string> args = {"publish",       project,   "-o",
                                         dir + "/preset", "--sound", "adpcm"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), 0) << m_output;
        EXPECT_EQ(SoundShape(dir + "/preset.swf", dir + "/probe.txt"), c.shape) << c.options[1];
    }
    // An unknown preset name is a usage error (code 2); the message lists the allowed presets,
    // starting with high-compression.
    EXPECT_EQ(Run({"publish", project, "--sound-preset", "custom"}), 2) << m_output;
    EXPECT_NE(m_output.find("the sound preset is one of high-compression,"), std::string::npos)
        << m_output;
}

}  // namespace
