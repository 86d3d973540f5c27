// The project commands of `quillo` run as a user runs them: outputs that would replace an input,
// and projects whose trailer, size or frame records are damaged.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/ConsolePrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "publish/PictureFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct SRun {
    int nExit = -1;
    // `nExit` stays -1 when the shell could not be started or the program did not end with an exit
    // code.
    std::string output;  // stdout and stderr
};

std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads 8 bytes little-endian, starting at `at`: the loop shifts in the highest byte first, so the
// byte at `at` ends up lowest.
uint64_t Le64(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return v;
}

// File positions in a project with a 64-bit table: the trailer offset and the stream header.
struct SLayout {
    std::size_t nSlot = 0;
    std::size_t nHeader = 0;
    uint64_t nTrailer = 0;
};

// Steps over 8-byte words until it reaches one that is zero. The word after it holds the trailer's
// file offset, and the stream header follows that word. For example, two nonzero words put the
// zero word at 16, the slot at 24 and the header at 32.
SLayout LayoutOf(const std::vector<uint8_t>& bytes) {
    SLayout layout;
    std::size_t at = 0;
    while (Le64(bytes, at) != 0) {
        at += 8;
    }
    layout.nSlot = at + 8;
    layout.nHeader = layout.nSlot + 8;
    layout.nTrailer = Le64(bytes, layout.nSlot);
    return layout;
}

class ProjectCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUILLO_SETTINGS_DIR", m_dir.File("settings").c_str(), 1);
        ASSERT_EQ(Run({"example", "ex"}).nExit, 0);
        fs::copy_file(m_dir.File("ex/example.lumo"), m_dir.File("a.lumo"));
        fs::copy_file(m_dir.File("ex/example.lumo"), m_dir.File("b.lumo"));
        // e.lumo is an editing-only combination of a.lumo and b.lumo; the cases below treat those
        // two as its sources.
        ASSERT_EQ(Run({"combine", "e.lumo", "a.lumo", "b.lumo", "--editing-only"}).nExit, 0);
    }

    // Runs `quillo` with the test's folder as the working folder.
    SRun Run(const std::vector<std::string>& args) {
        // Each argument is wrapped in single quotes, so names with spaces, '#' or '"' reach the
        // program as one argument. The `cd` makes relative names resolve in the test's folder.
        std::string command = "cd '" + m_dir.Path().string() + "' && '" QUILLO_BIN "'";
        for (const std::string& arg : args) {
            command += " '" + arg + "'";
        }
        // Stderr goes into the same pipe, so `output` holds the error messages too.
        command += " 2>&1";
        SRun run;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return run;
        }
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.output.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        run.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    CTempDir m_dir;
};

TEST_F(ProjectCommandTest, NoOutputReplacesAnInput) {
    // m.swf holds a project under a movie's name, so "publish m.swf -o m" would write its movie
    // over its own input.
    fs::copy_file(m_dir.File("a.lumo"), m_dir.File("m.swf"));
    // link.lumo is a hard link to a.lumo: a different name for the same file, which a comparison
    // of names alone would not catch.
    ASSERT_EQ(::link(m_dir.File("a.lumo").c_str(), m_dir.File("link.lumo").c_str()), 0);
    struct SCase {
        const char* name;
        std::vector<std::string> args;
        bool bInUse;  // refused with the save's "currently in use" message
    };
    const std::vector<SCase> cases = {
        {"recover onto itself", {"recover", "a.lumo", "a.lumo"}, true},
        {"recover onto its name without the extension", {"recover", "a.lumo", "a"}, true},
        {"recover onto a hard link", {"recover", "a.lumo", "link.lumo"}, true},
        {"remove-deleted onto itself spelled with ./",
         {"remove-deleted", "a.lumo", "./a.lumo"},
         true},
        {"remove-deleted onto a hard link", {"remove-deleted", "link.lumo", "a.lumo"}, true},
        {"remove-deleted onto a source", {"remove-deleted", "e.lumo", "b.lumo"}, true},
        {"combine onto an input", {"combine", "a.lumo", "a.lumo", "b.lumo"}, true},
        {"editing-only combine onto an input",
         {"combine", "b.lumo", "a.lumo", "b.lumo", "--editing-only"},
         true},
        {"editing-only combine onto a source of an input",
         {"combine", "a.lumo", "e.lumo", "b.lumo", "--editing-only"},
         true},
        {"frame picture onto the project", {"frame", "a.lumo", "1", "a.lumo"}, false},
        {"movie onto the project", {"publish", "m.swf", "-o", "m"}, false},
    };
    const std::vector<std::string> files = {"a.lumo", "b.lumo", "e.lumo", "m.swf"};
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& f : files) {
        before.push_back(Bytes(m_dir.File(f)));
    }
    // After each case all four files must still be byte for byte as they were, so a refused
    // command that had already started writing would be caught. link.lumo is not listed because it
    // shares a.lumo's bytes.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRun run = Run(c.args);
        EXPECT_EQ(run.nExit, 1) << run.output;
        if (c.bInUse) {
            EXPECT_NE(run.output.find("Save Quillo... [error]: Selected file is currently in use."),
                      std::string::npos)
                << run.output;
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(Bytes(m_dir.File(files[i])), before[i]) << files[i] << " was changed";
        }
    }
    EXPECT_EQ(Run({"check", "e.lumo"}).nExit, 0) << "the combination still finds its sources";
}

// The information panel's picture named on the command line: a readable one is taken, one that
// cannot be read is reported by its full name and the movie is still written.
TEST_F(ProjectCommandTest, TheInformationPanelPictureIsNamedOnTheCommandLine) {
    // The panel picture is frame 1 of a.lumo, written by the frame command, so it is a readable
    // picture.
    ASSERT_EQ(Run({"frame", "a.lumo", "1", "panel #1.png"}).nExit, 0);
    const SRun good =
        Run({"publish", "a.lumo", "-o", "with panel", "--info-picture", "panel #1.png"});
    EXPECT_EQ(good.nExit, 0) << good.output;
    struct SCase {
        const char* name;
        const char* picture;
    };
    for (const SCase c : {SCase{"missing", "no such.png"}, SCase{"not a picture", "b.lumo"}}) {
        SCOPED_TRACE(c.name);
        const std::string out = std::string("without panel ") + c.name;
        const SRun run = Run({"publish", "a.lumo", "-o", out, "--info-picture", c.picture});
        EXPECT_EQ(run.nExit, 1) << run.output;
        // The message names the picture by its full path, the test's folder joined to the name as
        // given, even though the command got only the relative name.
        EXPECT_NE(run.output.find("The information panel picture " + m_dir.File(c.picture) +
                                  " cannot be used"),
                  std::string::npos)
            << run.output;
        // Even with exit code 1, the movie must have been written, only without the panel.
        EXPECT_TRUE(fs::exists(m_dir.File(out + ".swf")));
    }
}

TEST_F(ProjectCommandTest, DamagedProjectsAreReportedForWhatTheyAre) {
    const std::vector<uint8_t> intact = Bytes(m_dir.File("a.lumo"));
    const SLayout layout = LayoutOf(intact);

    // A header that claims a picture of 32767 x 32767: nothing can be rebuilt, and it says so.
    std::vector<uint8_t> huge = intact;
    // Even offsets get 0xFF and odd ones 0x7F, at header bytes 18 to 21.
    for (std::size_t i : {18u, 19u, 20u, 21u}) {
        huge[layout.nHeader + i] = i % 2 == 0 ? 0xFF : 0x7F;
    }
    WriteBytes(m_dir.File("huge.lumo"), huge);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", "huge.lumo"}, {"frame", "huge.lumo", "1", "f.png"}}) {
        SCOPED_TRACE(args[0]);
        const SRun run = Run(args);
        EXPECT_EQ(run.nExit, 1);
        EXPECT_NE(run.output.find("32767 x 32767"), std::string::npos) << run.output;
        // The damage must be reported as the picture size it claims, not as a failure to write
        // something out.
        EXPECT_EQ(run.output.find("cannot write"), std::string::npos) << run.output;
    }

    // Frame records of a size no version wrote: the size question is shown with the answer used.
    std::vector<uint8_t> odd = intact;
    // The two bytes are written low byte first, at a fixed distance past the trailer's start.
    odd[layout.nTrailer + 4 + 64 + 4 * 32768] = 0x58;  // a record size of 600
    odd[layout.nTrailer + 4 + 64 + 4 * 32768 + 1] = 0x02;
    WriteBytes(m_dir.File("odd.lumo"), odd);
    const SRun info = Run({"info", "odd.lumo"});
    EXPECT_EQ(info.nExit, 0) << info.output;
    // `info` still succeeds: the size question is printed with its caption and the answer it used,
    // 320 x 200.
    EXPECT_NE(info.output.find(std::string(kSizeQuestionCaption) +
                               " [question]: " + kSizeQuestionText + " Using 320 x 200."),
              std::string::npos)
        << info.output;

    // A file that was never finished: its frames rebuild alike both ways (only the missing
    // trailer is a problem), and leaving it keeps its key frames beside it.
    std::vector<uint8_t> unfinished = intact;
    // The trailer offset in the slot becomes 0xFFFFFFFF: the first four bytes are 0xFF and the top
    // four zero.
    for (std::size_t i = 0; i < 8; ++i) {
        unfinished[layout.nSlot + i] = i < 4 ? 0xFF : 0;
    }
    WriteBytes(m_dir.File("u.lumo"), unfinished);
    const SRun check = Run({"check", "u.lumo"});
    // All 14 frames are still found, and the missing trailer is the only problem counted.
    EXPECT_NE(check.output.find("u.lumo: 14 frames, 1 problems"), std::string::npos)
        << check.output;
    const std::vector<uint8_t> keyFile = Bytes(m_dir.File("u.keyframes"));
    // The key-frame file left beside the project must begin with the picture's width and height,
    // one to a line.
    EXPECT_EQ(std::string(keyFile.begin(), keyFile.end()).substr(0, 8), "320\n200\n");
}

// `sound info` and `sound decode` refuse a header whose rate cannot be played, naming the range;
// `speak` names the file it could not write, and says when it bounded a silence.
TEST_F(ProjectCommandTest, SoundCommandsSayWhatTheyCannotDo) {
    // All three rates lie outside the 1,000 to 384,000 Hz range the message names. `rate * 2`
    // wraps around in 32-bit arithmetic for the two large ones.
    for (const uint32_t rate : {1u, 2147483649u, 4000000000u}) {
        SCOPED_TRACE(rate);
        std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                                    'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0};
        // The rate and twice the rate are appended, four bytes each, low byte first.
        for (const uint32_t v : {rate, rate * 2}) {
            for (int i = 0; i < 4; ++i) {
                wav.push_back(uint8_t(v >> (8 * i)));
            }
        }
        wav.insert(wav.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a', 0x40, 0x1F, 0, 0});
        wav.resize(wav.size() + 8000, 0x22);
        // Patches the RIFF size to the file's length minus 8. The file is 44 + 8000 = 8044 bytes,
        // so the size is 8036, which fits in bytes 4 and 5 and leaves bytes 6 and 7 at zero.
        wav[4] = uint8_t((wav.size() - 8) & 0xFF);
        wav[5] = uint8_t((wav.size() - 8) >> 8);
        WriteBytes(m_dir.File("odd rate.wav"), wav);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"sound", "info", "odd rate.wav"},
              {"sound", "decode", "odd rate.wav", "out.wav"},
              {"sound", "decode", "odd rate.wav", "out.wav", "--rate", "44100"}}) {
            const SRun run = Run(args);
            EXPECT_EQ(run.nExit, 1) << args[1] << ": " << run.output;
            EXPECT_NE(run.output.find("odd rate.wav has a sample rate of " + std::to_string(rate) +
                                      " Hz; sounds from 1,000 to 384,000 Hz can be used"),
                      std::string::npos)
                << args[1] << ": " << run.output;
            // No refused command may leave a partial out.wav behind.
            EXPECT_FALSE(fs::exists(m_dir.File("out.wav")));
        }
    }

    const SRun unwritable = Run({"speak", "Hello", "no such folder/speech.wav"});
    // Without a speech engine, none of the `speak` checks can hold, so the rest of the test is
    // skipped.
    if (unwritable.output.find("Error to initialize COM") != std::string::npos) {
        GTEST_SKIP() << "no speech engine";
    }
    EXPECT_EQ(unwritable.nExit, 1);
    EXPECT_NE(unwritable.output.find("cannot write no such folder/speech.wav: No such file or "
                                     "directory"),
              std::string::npos)
        << unwritable.output;
    const SRun pause = Run({"speak", "--markup", "a <silence msec=\"99999999\"/> b", "p.wav"});
    EXPECT_EQ(pause.nExit, 0) << pause.output;
    EXPECT_NE(pause.output.find("quillo speak: a silence of 99999999 ms is made 60000 ms long"),
              std::string::npos)
        << pause.output;
    // At least 60 s of two-byte samples at 16000 a second, 1,920,000 bytes, shows that the silence
    // was shortened to 60 s and not dropped.
    EXPECT_GT(fs::file_size(m_dir.File("p.wav")), 60u * 2 * 16000);
}

}  // namespace

// `quillo edit` puts overlays on a frame and saves in place; a refused edit changes nothing.
class EditCommandTest : public ProjectCommandTest {
protected:
    // The frame record of `path` at 1-based `number`, read back through the project file.
    CFrameInfo ReadFrame(const std::string& path, uint32_t number) {
        // The record is copied before `LeaveProject`, so the returned value does not rely on the
        // project staying open. A missing frame gives a default record, so the test's other checks
        // still run after the failure is recorded.
        CConsolePrompter prompter;
        CDemoProject project;
        CProjectFile file(project, prompter);
        EXPECT_TRUE(file.Open(m_dir.File(path)));
        CFrameInfo* frame = project.FrameAt(number - 1);
        EXPECT_NE(frame, nullptr);
        CFrameInfo copy = frame ? *frame : CFrameInfo();
        file.LeaveProject();
        return copy;
    }
};

TEST_F(EditCommandTest, OverlaysAreSavedInPlace) {
    ASSERT_EQ(Run({"edit",
                   "a.lumo",
                   "--frame",
                   "3",
                   "--bubble",
                   "Click \"Save\" #1",
                   "--style",
                   "plaque",
                   "--at",
                   "40,30",
                   "--hotspot",
                   "10,20,60,30",
                   "--hotspot-style",
                   "Zoom Oval",
                   "--goto",
                   "7",
                   "--wait",
                   "--chapter",
                   "Saving",
                   "--speech",
                   "<emph>Save</emph> now",
                   "--hover"})
                  .nExit,
              0);
    const CFrameInfo f = ReadFrame("a.lumo", 3);
    ASSERT_TRUE(f.HasTalkBubble());
    EXPECT_EQ(*f.m_pText, u"Click \"Save\" #1");
    EXPECT_EQ(f.m_nBubbleStyle, kBubblePlaque);
    EXPECT_EQ(f.m_nBubbleX, 40);
    EXPECT_EQ(f.m_nBubbleY, 30);
    EXPECT_EQ(f.m_bSpeak, 1);
    EXPECT_EQ(f.m_pSpeech.value_or(u""), u"<emph>Save</emph> now");
    EXPECT_EQ(f.m_bBubbleOnHover, 1);
    ASSERT_TRUE(f.HasHotspot());
    // --hotspot is given as X,Y,W,H, and the record keeps the corners: 10 + 60 = 70 and 20 + 30 =
    // 50.
    EXPECT_EQ(f.m_rcHotspot, (SRect{10, 20, 70, 50}));
    EXPECT_EQ(f.m_nHotspotStyle, kHotspotZoomOval);
    EXPECT_EQ(f.m_bHotspotGoto, 1);
    EXPECT_EQ(f.m_nHotspotGotoFrame, 7);
    // --wait sets the frame's time to zero and makes the hotspot wait for its click.
    EXPECT_EQ(f.m_nDuration, 0);
    EXPECT_TRUE(f.HotspotWaitsForClick());
    ASSERT_TRUE(f.HasChapter());
    EXPECT_EQ(*f.m_pChapter, u"Saving");

    // A second edit of the same frame changes the action and keeps the rest.
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "3", "--hotspot", "10,20,60,30", "--url",
                   "https://example.org/a b#c", "--target", "_blank"})
                  .nExit,
              0);
    const CFrameInfo g = ReadFrame("a.lumo", 3);
    // The new --url takes the place of the go-to action. The style, the bubble text and the hover
    // setting are kept from the first edit.
    EXPECT_EQ(g.m_bHotspotGoto, 0);
    EXPECT_EQ(g.m_bHotspotUrl, 1);
    EXPECT_EQ(g.m_pszHotspotUrl.value_or(""), "https://example.org/a b#c");
    EXPECT_EQ(g.m_pszHotspotTarget.value_or(""), "_blank");
    EXPECT_EQ(g.m_nHotspotStyle, kHotspotZoomOval);
    EXPECT_EQ(*g.m_pText, u"Click \"Save\" #1");
    EXPECT_EQ(g.m_bBubbleOnHover, 1);

    // An empty speech speaks the bubble's own text.
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "3", "--bubble", "Plain", "--speech", ""}).nExit,
              0);
    const CFrameInfo s = ReadFrame("a.lumo", 3);
    EXPECT_EQ(s.m_bSpeak, 1);
    // An empty --speech leaves no speech text, while `m_bSpeak` stays 1, so the bubble's own text
    // is spoken.
    EXPECT_FALSE(s.m_pSpeech.has_value());

    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "4", "--hotspot", "0,0,320,200", "--stop"}).nExit,
              0);
    const CFrameInfo h = ReadFrame("a.lumo", 4);
    // --stop is stored as a go-to of frame 0.
    EXPECT_EQ(h.m_bHotspotGoto, 1);
    EXPECT_EQ(h.m_nHotspotGotoFrame, 0);
    EXPECT_NE(h.m_nDuration, 0) << "without --wait the frame keeps its time";
}

// An "Image" hotspot takes its picture file and how it is shown; a listed size (10% to 100%)
// is the size choice of the list, any other a custom one.
TEST_F(EditCommandTest, ImageHotspotTakesItsPicture) {
    const std::string picture = m_dir.File("frame one #1.png");
    ASSERT_EQ(Run({"frame", "a.lumo", "1", picture}).nExit, 0);
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "2", "--hotspot", "10,20,60,30", "--hotspot-style",
                   "Image", "--image", picture, "--image-scale", "50,50", "--image-transparency",
                   "30", "--image-fade", "40,60"})
                  .nExit,
              0);
    const CFrameInfo f = ReadFrame("a.lumo", 2);
    EXPECT_EQ(f.m_nHotspotStyle, kHotspotImage);
    EXPECT_EQ(f.m_pszHotspotImage.value_or(""), picture);
    // The stored width and height are the picture's own, here 320 x 200, because the picture is
    // frame 1 of a.lumo.
    EXPECT_EQ(f.m_nImageWidth, 320);
    EXPECT_EQ(f.m_nImageHeight, 200);
    EXPECT_EQ(f.m_nImageWidthPct, 50);
    EXPECT_EQ(f.m_nImageHeightPct, 50);
    EXPECT_EQ(f.m_nImageSizeMode, 4) << "\"50%\" of the list";
    EXPECT_EQ(f.m_nImageTransparency, 30);
    EXPECT_EQ(f.m_nImageFadeIn, 40);
    EXPECT_EQ(f.m_nImageFadeOut, 60);

    // The style is given by the number 11 this time, and no transparency is passed, so the 30 from
    // before must be kept.
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "2", "--hotspot", "10,20,60,30", "--hotspot-style",
                   "11", "--image", picture, "--image-scale", "150,75"})
                  .nExit,
              0);
    const CFrameInfo g = ReadFrame("a.lumo", 2);
    EXPECT_EQ(g.m_nImageWidthPct, 150);
    EXPECT_EQ(g.m_nImageHeightPct, 75);
    EXPECT_EQ(g.m_nImageSizeMode, 10) << "a custom size";
    EXPECT_EQ(g.m_nImageTransparency, 30) << "kept";
}

TEST_F(EditCommandTest, RefusedEditsLeaveTheFileAlone) {
    // Wider than a movie shows, in a file of a few bytes.
    ASSERT_TRUE(QImage(kMaxPictureSide + 1, 1, QImage::Format_RGB32)
                    .save(QString::fromStdString(m_dir.File("wide.png"))));
    const std::vector<uint8_t> before = Bytes(m_dir.File("a.lumo"));
    struct SCase {
        const char* name;
        std::vector<std::string> args;
        int nExit;
        const char* says;
    };
    const std::vector<SCase> cases = {
        {"frame past the end", {"--frame", "15", "--chapter", "x"}, 1, "has 14 frames"},
        {"frame zero", {"--frame", "0", "--chapter", "x"}, 2, "1 or more"},
        {"empty rectangle", {"--frame", "2", "--hotspot", "10,10,0,5"}, 1, "width and height"},
        {"rectangle past the picture",
         {"--frame", "2", "--hotspot", "300,10,40,5"},
         1,
         "320 x 200"},
        {"rectangle with three numbers", {"--frame", "2", "--hotspot", "1,2,3"}, 2, "X,Y,W,H"},
        {"unknown hotspot style",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Sparkle"},
         2,
         "\"Flash Movie\""},
        {"unknown bubble style",
         {"--frame", "2", "--bubble", "x", "--style", "7"},
         2,
         "\"Round Bubble\""},
        {"go to past the end",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--goto", "99"},
         1,
         "beyond"},
        {"two actions",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--goto", "3", "--stop"},
         2,
         "exclude"},
        {"bubble outside", {"--frame", "2", "--bubble", "x", "--at", "-1,5"}, 1, "outside"},
        {"speech without a bubble", {"--frame", "2", "--speech", "x"}, 2, "need --bubble"},
        {"hover without a hotspot",
         {"--frame", "2", "--bubble", "x", "--hover"},
         1,
         "needs a hotspot on frame 2"},
        {"nothing to do", {"--frame", "2"}, 2, "nothing to change"},
        {"picture of another style",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Glow", "--image", "a.lumo"},
         2,
         "--hotspot-style Image"},
        {"picture that is no picture",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Image", "--image", "a.lumo"},
         1,
         "cannot be read"},
        {"picture scaled to nothing",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Image", "--image", "x.png",
          "--image-scale", "0,50"},
         2,
         "W,H in percent"},
        {"transparency past 100",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Image", "--image", "x.png",
          "--image-transparency", "101"},
         2,
         "0 to 100"},
        {"picture wider than a movie shows",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--hotspot-style", "Image", "--image",
          "wide.png"},
         1,
         "larger than 16383 pixels a side"},
        {"target outside the code page",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--url", "http://x/", "--target", "\xE7\xAA\x93"},
         2,
         "--target takes a window name"},
        {"address that is not UTF-8",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--url", "http://x/\xFC"},
         2,
         "--url takes UTF-8 text"},
        {"fade without a picture",
         {"--frame", "2", "--hotspot", "1,2,3,4", "--image-fade", "10,10"},
         2,
         "need --image"},
    };
    // Each case checks its exit code, a part of its message, and that a.lumo is byte for byte
    // unchanged. The cases that name x.png, which does not exist, still expect the message about
    // their argument, so those arguments are checked before the picture is read.
    for (const SCase& c : cases) {
        std::vector<std::string> args = {"edit", "a.lumo"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const SRun run = Run(args);
        EXPECT_EQ(run.nExit, c.nExit) << c.name << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(Bytes(m_dir.File("a.lumo")), before) << c.name;
    }
}

// Addresses and targets are kept as the project file keeps 8-bit texts, Windows-1252: letters of
// the code page as their bytes, other characters of an address percent-escaped.
TEST_F(EditCommandTest, AddressesAreStoredAsWindowsText) {
    // The literal is split where "e" follows a hex escape, because a hex escape would otherwise
    // take the "e" as one more hex digit.
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "2", "--hotspot", "10,20,60,30", "--url",
                   "http://x/Gr\xC3\xBC\xC3\x9F"
                   "e \xE2\x82\xAC/\xE6\x97\xA5",
                   "--target", "Fen\xC3\xAAtre"})
                  .nExit,
              0);
    const CFrameInfo f = ReadFrame("a.lumo", 2);
    // Characters in the code page become single bytes, such as \xFC and \xDF. The three-byte
    // sequence before the slash becomes \x80, and the last character, which has no single byte, is
    // written as its three UTF-8 bytes percent-escaped.
    EXPECT_EQ(f.m_pszHotspotUrl.value_or(""),
              "http://x/Gr\xFC\xDF"
              "e \x80/%E6%97%A5");
    EXPECT_EQ(f.m_pszHotspotTarget.value_or(""), "Fen\xEAtre");
}

// Bubble text with control characters is listed on one line, the characters escaped, so that it
// cannot move the terminal's cursor or clear its screen; --json keeps the text itself.
TEST_F(EditCommandTest, InfoEscapesControlCharactersOfTexts) {
    ASSERT_EQ(Run({"edit", "a.lumo", "--frame", "2", "--bubble",
                   "a\x1B[2Jb\tc\nd \"q\" \\ \xC2\x9B\xE2\x80\xAE", "--chapter", "x\ry"})
                  .nExit,
              0);
    const SRun info = Run({"info", "a.lumo"});
    ASSERT_EQ(info.nExit, 0) << info.output;
    EXPECT_NE(info.output.find(R"(bubble "a\u001b[2Jb\tc\nd \"q\" \\ \u009b\u202e")"),
              std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find(R"(chapter "x\ry")"), std::string::npos) << info.output;
    // None of the raw control characters may reach the terminal, and neither may the raw two-byte
    // sequence.
    for (const char c : {'\x1B', '\t', '\r'}) {
        EXPECT_EQ(info.output.find(c), std::string::npos) << int(c);
    }
    EXPECT_EQ(info.output.find("\xC2\x9B"), std::string::npos);
    const SRun json = Run({"info", "a.lumo", "--json"});
    EXPECT_NE(json.output.find(R"("text": "a\u001b[2Jb\tc\nd)"), std::string::npos) << json.output;
}

// `quillo info` says a hotspot waits for its click only where the movie stops for it: a hotspot
// put on without --wait keeps the frame's time and the movie plays past it.
TEST_F(EditCommandTest, InfoSaysWhetherTheMovieWaitsForAHotspot) {
    // Frame 2 gets a hotspot without --wait and frame 4 one with it; both go to frame 1.
    const struct {
        const char* frame;
        bool wait;
    } cases[] = {{"2", false}, {"4", true}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"edit",      "a.lumo",      "--frame", c.frame,
                                         "--hotspot", "10,10,40,30", "--goto",  "1"};
        if (c.wait) {
            args.push_back("--wait");
        }
        const SRun edit = Run(args);
        ASSERT_EQ(edit.nExit, 0) << edit.output;
    }
    const SRun json = Run({"info", "a.lumo", "--json"});
    ASSERT_EQ(json.nExit, 0) << json.output;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.output));
    std::map<int, bool> waits;
    // Maps each frame number to the "waitsForClick" of its hotspot. Exactly two entries are
    // expected, because only frames 2 and 4 were given a hotspot.
    for (const QJsonValue& frame : doc.object()["frameList"].toArray()) {
        for (const QJsonValue& overlay : frame.toObject()["overlays"].toArray()) {
            if (overlay.toObject()["kind"].toString() == "hotspot") {
                waits[frame.toObject()["number"].toInt()] =
                    overlay.toObject()["waitsForClick"].toBool();
            }
        }
    }
    ASSERT_EQ(waits.size(), 2u) << json.output;
    for (const auto& c : cases) {
        EXPECT_EQ(waits[std::stoi(c.frame)], c.wait) << "frame " << c.frame;
    }
}

// A damaged record that puts the bubble and the hotspot billions of pixels away is read back
// with them within one picture's size of it, and the project publishes.
TEST_F(EditCommandTest, OverlaysFarOutsideThePictureAreBroughtNearIt) {
    {
        CConsolePrompter prompter;
        CDemoProject project;
        CProjectFile file(project, prompter);
        ASSERT_TRUE(file.Open(m_dir.File("a.lumo")));
        CFrameInfo& f = *project.FrameAt(1);
        f.m_pText = u"Far";
        f.m_pFormat = std::u16string();
        // The far values are saved through the project file itself, which the command line's
        // checks would refuse.
        f.m_nBubbleX = 2'000'000'000;
        f.m_nBubbleY = -2'000'000'000;
        f.m_nPointerX = 1'500'000'000;
        f.m_nPointerY = 7;
        f.m_bHotspot = 1;
        f.m_nHotspotStyle = kHotspotMouse;
        f.m_rcHotspot = {-2'100'000'000, 10, 2'100'000'000, 1'900'000'000};
        ASSERT_TRUE(file.Save());
        file.LeaveProject();
    }
    const CFrameInfo f = ReadFrame("a.lumo", 2);
    // On reading, each position is kept within one picture's size outside the 320 x 200 picture,
    // so x runs from -320 to 640 and y from -200 to 400. For example, 2,000,000,000 becomes 640,
    // -2,000,000,000 becomes -200, and the hotspot's corners become (-320, 10) and (640, 400).
    EXPECT_EQ(f.m_nBubbleX, 640);
    EXPECT_EQ(f.m_nBubbleY, -200);
    EXPECT_EQ(f.m_nPointerX, 640);
    EXPECT_EQ(f.m_nPointerY, 7);
    EXPECT_EQ(f.m_rcHotspot, (SRect{-320, 10, 640, 400}));
    const SRun run = Run({"publish", "a.lumo", "-o", "far"});
    EXPECT_EQ(run.nExit, 0) << run.output;
    EXPECT_TRUE(fs::exists(m_dir.File("far.swf")));
}
