// Where the main window opens on a small screen with a window manager: at the first start, with
// no stored place, and in the fresh program that File > New starts from an editor window that
// filled the screen. The whole window, its title bar and frame included, stays on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/ScriptedPrompter.h"
#include "platform/X11KeySyms.h"
#include "settings/SettingsFiles.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeySyms.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace keysym;
using namespace testkeys;

// A netbook's screen: a window of the usual first size does not fit it with its title bar.
struct SSmallDesktop {
    CXvfbServer server{{1024, 600, true}};
    CWindowManager manager{server.Display()};
    CTestKeyboard keyboard{server.Display()};
};

class WindowPlacementTestWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pDesktop = std::make_unique<SSmallDesktop>(); }
    static void TearDownTestSuite() { s_pDesktop.reset(); }

    void SetUp() override {
        ASSERT_TRUE(s_pDesktop->server.Running()) << s_pDesktop->server.Error();
        ASSERT_TRUE(s_pDesktop->manager.Running());
        setenv("DISPLAY", s_pDesktop->server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        static int argc = 1;
        static char name[] = "quillo_tests_window_placement";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // Shows a window from `startup`'s settings and waits until the window manager has framed it.
    std::unique_ptr<CMainWindow> Show(CStartup& startup) {
        auto pWindow =
            std::make_unique<CMainWindow>(startup.Settings(), startup.CommandLine(), m_prompter);
        pWindow->StartUp();
        pWindow->show();
        EXPECT_TRUE(Until([&] { return pWindow->frameGeometry() != pWindow->geometry(); }))
            << m_prompter.Transcript();
        Settle(300);
        return pWindow;
    }

    static void ExpectOnScreen(const CMainWindow& window, const char* when) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << when << ": window " << window.frameGeometry().x() << ","
            << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
            << window.frameGeometry().height() << " on a screen of " << screen.width() << "x"
            << screen.height();
    }

    void Shoot(const char* name) {
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            const std::string command = "DISPLAY=" + s_pDesktop->server.Display() +
                                        " import -window root '" + std::string(dir) + "/" + name +
                                        ".png'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    static inline std::unique_ptr<SSmallDesktop> s_pDesktop;
    CTempDir m_dir;
    CScriptedPrompter m_prompter;
};

TEST_F(WindowPlacementTestWindow, TheWindowFitsTheScreenAtFirstStartAndAfterFileNew) {
    {
        auto pStartup = StartProgramWithoutHints(m_dir, {});
        ASSERT_LE(pStartup->Settings().m_state.m_rcMainWindow[2],
                  pStartup->Settings().m_state.m_rcMainWindow[0])
            << "a first start has no stored place";
        auto pWindow = Show(*pStartup);
        ExpectOnScreen(*pWindow, "first start");
        Shoot("placement-first-start");
        pWindow->close();
    }

    // The editor fills the screen, as after a double click on its title bar; File > New then
    // closes it and starts the program again in the place it had.
    const std::string project = m_dir.File("small screen.lumo");
    ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), project, {50, 20, 20, 50}));
    auto pStartup = StartProgramWithoutHints(m_dir, {project});
    {
        auto pEditor = Show(*pStartup);
        ASSERT_TRUE(pEditor->HasProject());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = pEditor->frameGeometry();
        const QRect inner = pEditor->geometry();
        pEditor->setGeometry(screen.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                             inner.right() - frame.right(),
                                             inner.bottom() - frame.bottom()));
        ASSERT_TRUE(Until([&] { return pEditor->frameGeometry().height() == screen.height(); }));
        ExpectOnScreen(*pEditor, "editor filling the screen");
        pEditor->activateWindow();
        ASSERT_TRUE(Until([&] { return pEditor->isActiveWindow(); }));
        s_pDesktop->keyboard.Press({kControl, 'n'});
        ASSERT_TRUE(Until([&] { return pEditor->RestartRequest().has_value(); }))
            << m_prompter.Transcript();
    }
    pStartup.reset();
    auto pFreshStartup = StartProgramWithoutHints(m_dir, {});
    auto pFresh = Show(*pFreshStartup);
    ExpectOnScreen(*pFresh, "after File > New");
    Shoot("placement-after-new");
}

}  // namespace
