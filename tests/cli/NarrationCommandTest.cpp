// `quillo record --narration` on a private X server showing the scene program, with a tone fed
// into the private sound server: the narration paces the frames, becomes the first frame's
// sound, and comes back from a recording that was killed.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ScriptedPrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/ScenePlayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The project's first frame carries the narration stored beside it, and the frames last as long
// as it within `nToleranceMs`; the narration's length is returned.
int64_t ExpectNarrated(const std::string& project, double nToleranceMs) {
    CDemoProject opened;
    CScriptedPrompter prompter;
    CProjectFile file(opened, prompter, {.bReadOnly = true});
    if (!file.Open(project)) {
        ADD_FAILURE() << project << " does not open: " << prompter.Transcript();
        return 0;
    }
    const CFrameInfo* first = opened.FirstFrame();
    if (first == nullptr || !first->HasSound()) {
        ADD_FAILURE() << "the first frame has no sound";
        return 0;
    }
    const fs::path path(project);
    const std::string wav = (path.parent_path() / (path.stem().string() + "_frame1.wav")).string();
    EXPECT_EQ(*first->m_pszSound, wav);
    EXPECT_EQ(first->m_bSyncSound, 1);
    EXPECT_EQ(first->m_bPlaySound, 1);
    EXPECT_EQ(first->m_nSoundParamA, 256);
    EXPECT_TRUE(fs::exists(ProfileFileName(wav)));
    int64_t frameMs = 0;
    for (const CFrameInfo* f = opened.FirstFrame(); f != nullptr; f = f->m_pNext) {
        frameMs += 10 * int64_t{f->m_nDuration};
    }
    const int64_t soundMs = SoundFileDurationMs(wav);
    EXPECT_NEAR(static_cast<double>(frameMs), static_cast<double>(soundMs), nToleranceMs)
        << opened.FrameCount() << " frames";
    return soundMs;
}

class NarrationCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_x.Running()) << m_x.Error();
        ASSERT_TRUE(m_sound.IsRunning()) << "the private sound server did not start";
        ASSERT_TRUE(m_scene.WaitUntilShown());
        fs::create_directories(m_temp);
    }

    // Waits for the narration's file, so that the tone is fed only while it is recorded: the
    // server's fifo would keep what was fed before, which a microphone does not.
    bool WaitForNarration() {
        for (int i = 0; i < 1000; ++i) {
            for (const auto& e : fs::directory_iterator(m_temp)) {
                if (e.path().filename().string().starts_with("WAV")) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::vector<std::string> Record(const std::string& out, const std::string& seconds) {
        return {QUILLO_BIN,
                "record",
                out,
                "--temp",
                m_temp,
                "--display",
                m_x.Display(),
                "--seconds",
                seconds,
                "--narration",
                CPulseTestServer::kInput};
    }

    CXvfbServer m_x{{320, 240, true}};
    CPulseTestServer m_sound;
    CScenePlayer m_scene{QUILLO_SCENE_BIN, m_x.Display(), 60};
    CTempDir m_dir;
    const std::string m_temp = m_dir.File("temp");
};

}  // namespace

TEST_F(NarrationCommand, NarrationPacesTheFramesAndBecomesTheFirstFramesSound) {
    const std::string out = m_dir.File("demo #1.lumo");
    const std::string log = m_dir.File("record.log");
    const pid_t pid = SpawnProgramTo(Record(out, "3"), {}, log);
    ASSERT_TRUE(WaitForNarration()) << ReadText(log);
    CToneFeeder tone(m_sound.InputFifo(), 4000);
    ASSERT_EQ(WaitForExit(pid, 60), 0) << ReadText(log);
    // The recording clock followed the narration: the frames last as long as the narration, up
    // to one tick (50 ms) and the rounding of durations to 50 ms.
    EXPECT_NEAR(static_cast<double>(ExpectNarrated(out, 150.0)), 3000.0, 400.0) << ReadText(log);
    EXPECT_TRUE(fs::is_empty(m_temp));
}

TEST_F(NarrationCommand, KilledRecordingRecoversWithItsNarration) {
    const std::string log = m_dir.File("record.log");
    const pid_t pid = SpawnProgramTo(Record(m_dir.File("killed.lumo"), "60"), {}, log);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForNarration()) << ReadText(log);
    CToneFeeder tone(m_sound.InputFifo(), 8000);
    std::string capture;
    for (int i = 0; i < 600 && capture.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& e : fs::directory_iterator(m_temp)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("DMO")) {
                capture = e.path().string();
            }
        }
    }
    ASSERT_FALSE(capture.empty()) << ReadText(log);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(pid, SIGKILL);
    ASSERT_EQ(WaitForExit(pid, 10), 128 + SIGKILL);

    const std::string recovered = m_dir.File("recovered.lumo");
    const std::string recoverLog = m_dir.File("recover.log");
    ASSERT_EQ(WaitForExit(
                  SpawnProgramTo({QUILLO_BIN, "recover", capture, recovered}, {}, recoverLog), 60),
              0)
        << ReadText(recoverLog);
    EXPECT_NE(ReadText(recoverLog).find("narration"), std::string::npos) << ReadText(recoverLog);
    // What a killed recording loses at its end may differ by up to a second between the two.
    EXPECT_GT(ExpectNarrated(recovered, 1000.0), 2000);
}
