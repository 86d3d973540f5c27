// The desktop program holds one project: opening another one through "&Open" ends this process
// and starts the program's own executable again with that project's file as its only argument.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/WindowTestProject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads the arguments from /proc/<pid>/cmdline, where each one ends in a NUL byte, so splitting at
// '\0' gives one entry per argument and no empty entry after the last. If the file cannot be read,
// for example once the process is gone, the result is empty.
std::vector<std::string> CommandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) {
        args.push_back(arg);
    }
    return args;
}

TEST(RestartTestProgram, OpeningASecondProjectStartsTheProgramAgainWithIt) {
    CXvfbServer server({800, 600, true});
    ASSERT_TRUE(server.Running()) << server.Error();
    CWindowManager manager(server.Display());
    ASSERT_TRUE(manager.Running());
    CTestKeyboard keyboard(server.Display());
    ASSERT_TRUE(keyboard.Ok());
    CTempDir dir;
    const std::string first = dir.File("first.lumo");
    const std::string second = dir.File("second one.lumo");
    ASSERT_TRUE(MakeTestProject(dir.Path().string(), first, {50, 20, 50}));
    ASSERT_TRUE(MakeTestProject(dir.Path().string(), second, {20, 20}));
    const std::string home = dir.File("home");
    fs::create_directories(home);
    // The program's settings and temporary files go under the test's folder through HOME,
    // XDG_CONFIG_HOME and TMPDIR, and QT_QPA_PLATFORM with DISPLAY sends its windows to the test's
    // server and window manager.
    const pid_t program = SpawnProgram(
        {QUILLOMATIC_BIN, first},
        {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
         "XDG_DOCUMENTS_DIR=", "QUILLO_SETTINGS_DIR=", "TMPDIR=" + dir.Path().string(),
         "QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.Display(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(program, 0);
    // Waits at most 100 × 50 ms = 5 s for the settings file, then 2 s more; a timeout here fails
    // nothing by itself, the command line check below does.
    for (int i = 0; i < 100 && !fs::exists(home + "/Quillomatic/Quillomatic.ini"); ++i) {
        Sleep(50);
    }
    Sleep(2000);
    const std::vector<std::string> before = CommandLineOf(program);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1], first);

    // The open dialog starts in the first project's folder: the name alone is enough.
    keyboard.Press({kControl, 'o'});
    Sleep(1500);
    // Each printable ASCII character is also its own X keysym, so the file name, space included,
    // is typed one character at a time.
    for (char c : std::string("second one.lumo")) {
        keyboard.Press({static_cast<xcb_keysym_t>(c)});
    }
    keyboard.Press({0xff0d});
    std::vector<std::string> after;
    // Polls for up to 200 × 50 ms = 10 s until the same pid shows the second project; a name with
    // a space must arrive as a single argument.
    for (int i = 0; i < 200; ++i) {
        after = CommandLineOf(program);
        if (after.size() == 2 && after[1] == second) {
            break;
        }
        Sleep(50);
    }
    // The same process, replaced by a fresh start of the program's own executable.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1], second);
    // canonical resolves symbolic links and relative parts, so two spellings of the executable's
    // path compare equal.
    EXPECT_EQ(fs::canonical(after[0]), fs::canonical(QUILLOMATIC_BIN));
    Sleep(2000);
    if (const char* shots = std::getenv("QUILLO_SCREENSHOT_DIR")) {
        const std::string command = "DISPLAY=" + server.Display() + " import -window root " +
                                    std::string(shots) + "/quillomatic-restarted.png";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForExit(program, 60), 0);
}

}  // namespace
