// Publishing from the editor on a private X server with a window manager, driven by synthetic
// keyboard and mouse input: "Create &Demo" writes the movie, its page and its report for a project
// with a talk bubble and a hotspot, and "&Show Demo" hands the served page to the browser;
// "&Stop Create" cancels a long publish while a second create and closing are refused; the
// options dialog shows every page, stores what it changed where `quillo publish` reads it and
// publishes, and its scheme page adds, refuses and deletes schemes over a live bar preview; its
// mouse options draw the halo and shadow under the recorded cursor in the editor's picture and
// reach the movie.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "app/ColorButton.h"
#include "app/FramePreview.h"
#include "app/MainWindow.h"
#include "app/PublishController.h"
#include "app/PublishOptionsDialog.h"
#include "app/PublishProgress.h"
#include "app/SchemePage.h"
#include "app/player/PlayerWidget.h"
#include "platform/ScriptedPrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/stream/CaptureStream.h"
#include "project/stream/CursorLook.h"
#include "publish/controlbar/BarLayout.h"
#include "publish/controlbar/BarSizing.h"
#include "settings/SettingsFiles.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestInput.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpGet.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeySyms.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"
#include "tests/swf/SwfJudges.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;
using namespace testkeys;

// The recorded cursor of MakeCursorProject: an 8 x 8 black square in a 16 x 16 table picture,
// its hot spot at the top left, resting at (kCursorX, kCursorY) on the light window.
constexpr int kCursorX = 150;
constexpr int kCursorY = 130;
constexpr uint32_t kCursorHandle = 0x51;

// Three frames with the cursor at rest: the first plain, the second with a click, the third
// with the cursor hidden (a hidden cursor's activity).
bool MakeCursorProject(const std::string& tempDir, const std::string& fileName) {
    CDemoProject project;
    CCaptureStream stream;
    if (!stream.Begin(project, tempDir, 320, 200, false)) {
        return false;
    }
    CCursorImage arrow;
    arrow.m_hCursor = kCursorHandle;
    arrow.m_pPixels.assign(16 * 16, kCursorPixelTransparent);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            arrow.m_pPixels[size_t(y) * 16 + x] = 0x000000;
        }
    }
    project.m_CursorImages.m_bPresent = true;
    project.m_CursorImages.m_nWidth = 16;
    project.m_CursorImages.m_nHeight = 16;
    project.m_CursorImages.Add(arrow);

    const STestProjectPicture blank = BlankPicture();
    const STestProjectPicture desktop = Desktop(-1);
    STestProjectPicture withCursor = desktop;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            withCursor.At(kCursorX + x, kCursorY + y) = 0;
        }
    }
    for (int i = 0; i < 3; ++i) {
        CFrameInfo& frame = stream.AppendCapturedFrame();
        if (i == 0) {
            stream.WriteRect(0, 0, 319, 199, blank.pixels.data(), 320, kRecordOldPixels);
            stream.WriteRect(0, 0, 319, 199, desktop.pixels.data(), 320, kRecordNewPixels);
            frame.m_bKeyFrame = 1;
        }
        frame.m_hCursor = kCursorHandle;
        frame.m_nCursorX = kCursorX;
        frame.m_nCursorY = kCursorY;
        frame.m_nCursorEndX = kCursorX;
        frame.m_nCursorEndY = kCursorY;
        frame.m_bClickDown = i == 1 ? 1 : 0;
        frame.m_bClickUp = i == 1 ? 1 : 0;
        frame.m_bCursorNotShown = i == 2 ? 1 : 0;
        stream.WriteRect(kCursorX, kCursorY, kCursorX + 15, kCursorY + 15, withCursor.pixels.data(),
                         320, kRecordCursor, 100, true);
    }
    return SaveRecording(stream, project, fileName);
}

class PublishTestWindow : public ::testing::Test {
protected:
    // One X server, window manager and application serve every test of the suite.
    static void SetUpTestSuite() {
        s_pServer = new CXvfbServer(CXvfbServer::SOptions{1024, 768, true});
        ASSERT_TRUE(s_pServer->Running()) << s_pServer->Error();
        s_pManager = new CWindowManager(s_pServer->Display());
        setenv("DISPLAY", s_pServer->Display().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "quillo_tests_publish_window";
        static char* argv[] = {name, nullptr};
        s_pApp = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // The application lets go of the server before the server stops.
    static void TearDownTestSuite() {
        delete s_pApp;
        s_pApp = nullptr;
        delete s_pManager;
        s_pManager = nullptr;
        delete s_pServer;
        s_pServer = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(s_pApp, nullptr);
        ASSERT_TRUE(s_pManager->Running());
        m_pKeyboard = std::make_unique<CTestKeyboard>(s_pServer->Display());
        m_pMouse = std::make_unique<CXTestInput>(s_pServer->Display());
        ASSERT_TRUE(m_pKeyboard->Ok());
        ASSERT_TRUE(m_pMouse->Ok());
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    void TearDown() override {
        m_pWindow.reset();
        Settle(100);
    }

    // A project of `frames` frames with a talk bubble on frame 2 and a hotspot on frame 3 that
    // goes to the last frame, both put there by `quillo edit`.
    std::string MakeProject(const std::string& name, size_t frames) {
        const std::string project = m_dir.File(name);
        std::vector<int> durations(frames, 20);
        EXPECT_TRUE(MakeTestProject(m_dir.Path().string(), project, durations));
        Quillo({"edit", project, "--frame", "2", "--bubble", "Hello from the bubble"});
        Quillo({"edit", project, "--frame", "3", "--hotspot", "60,40,80,40", "--goto",
                std::to_string(frames)});
        return project;
    }
    void Quillo(std::vector<std::string> args) {
        args.insert(args.begin(), QUILLO_BIN);
        const pid_t pid = SpawnProgramTo(args, {}, m_dir.File("quillo.out"));
        EXPECT_EQ(WaitForExit(pid, 60), 0) << ReadAll(m_dir.File("quillo.out"));
    }

    CMainWindow& Open(const std::string& project) {
        m_pStartup = StartProgramWithoutHints(m_dir, {project});
        m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
        m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                                  m_prompter);
        m_pWindow->StartUp();
        m_pWindow->show();
        EXPECT_TRUE(Until([&] { return m_pWindow->HasProject() && m_pWindow->isActiveWindow(); }))
            << m_prompter.Transcript();
        Settle(300);
        return *m_pWindow;
    }

    void Press(std::initializer_list<xcb_keysym_t> keys) { PressAndSettle(*m_pKeyboard, keys); }
    void Type(const std::string& text) { TypeAndSettle(*m_pKeyboard, text); }
    void ClickAt(const QPoint& global) { ClickAndSettle(*m_pMouse, global); }
    void Click(QWidget* pWidget) {
        ASSERT_NE(pWidget, nullptr);
        ClickAt(pWidget->mapToGlobal(pWidget->rect().center()));
    }
    // A check box of a form row is as wide as the row; only its box and text take the click.
    void ClickBox(QCheckBox* pBox) {
        ASSERT_NE(pBox, nullptr);
        ClickAt(pBox->mapToGlobal(QPoint(8, pBox->height() / 2)));
    }
    void ClickRow(QListWidget* pList, int row) {
        ASSERT_NE(pList, nullptr);
        pList->scrollToItem(pList->item(row));
        Settle(50);
        const QRect r = pList->visualItemRect(pList->item(row));
        ClickAt(pList->viewport()->mapToGlobal(r.center()));
    }
    void Shoot(QWidget& widget, const QString& name) {
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            widget.grab().save(QString("%1/%2.png").arg(dir, name));
        }
    }
    // Puts an "xdg-open" first on the path that writes what it was given to open into the
    // returned file.
    std::string StubOpener() {
        fs::create_directories(m_dir.File("bin"));
        const std::string opened = m_dir.File("opened");
        std::ofstream(m_dir.File("bin/xdg-open"))
            << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".part' && mv '" << opened
            << ".part' '" << opened << "'\n";
        fs::permissions(m_dir.File("bin/xdg-open"), fs::perms::owner_all);
        const std::string path = std::getenv("PATH");
        if (path.rfind(m_dir.File("bin"), 0) != 0) {
            setenv("PATH", (m_dir.File("bin") + ":" + path).c_str(), 1);
        }
        return opened;
    }
    // What the stub opener is given when `click` runs.
    std::string Opened(const std::function<void()>& click) {
        const std::string opened = StubOpener();
        fs::remove(opened);
        click();
        return Until([&] { return fs::exists(opened); }, 10000) ? ReadAll(opened) : std::string();
    }
    // The window that says what the last publish wrote, when it shows.
    QDialog* ResultWindow(CMainWindow& window) {
        QDialog* pResult = nullptr;
        Until([&] {
            pResult = window.findChild<QDialog*>("publishResult");
            return pResult != nullptr && pResult->isVisible();
        });
        // The window manager places it before it takes clicks.
        Settle(300);
        return pResult != nullptr && pResult->isVisible() ? pResult : nullptr;
    }
    // Waits for the publish that runs to end.
    bool Published(CMainWindow& window, int ms = 120000) {
        return Until([&] { return !window.Publish().Publishing(); }, ms);
    }
    int MessagesWith(const std::string& text, const std::string& caption) const {
        int n = 0;
        for (const SPromptMessage& m : m_prompter.Messages()) {
            n += m.text == text && m.caption == caption ? 1 : 0;
        }
        return n;
    }

    static inline CXvfbServer* s_pServer = nullptr;
    static inline CWindowManager* s_pManager = nullptr;
    static inline QApplication* s_pApp = nullptr;
    CTempDir m_dir;
    std::unique_ptr<CTestKeyboard> m_pKeyboard;
    std::unique_ptr<CXTestInput> m_pMouse;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CStartup> m_pStartup;
    std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(PublishTestWindow, CreateDemoWritesTheMovieAndPageAndShowDemoServesThem) {
    const std::string project = MakeProject("my demo #1.lumo", 5);
    CMainWindow& window = Open(project);
    const std::string base = m_dir.File("my demo #1");

    Press({kControl, 'd'});
    ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
    const SPublishResults& results = window.Publish().LastResults();
    EXPECT_TRUE(results.strError.empty()) << results.strError;
    EXPECT_FALSE(results.bCancelled);
    ASSERT_GT(results.nSizeKB, 0);
    EXPECT_EQ(ReadAll(base + ".swf").substr(0, 3), "CWS");
    EXPECT_NE(ReadAll(base + ".htm").find(".swf?build=1"), std::string::npos);
    const std::string report = ReadAll(base + ".txt");
    EXPECT_NE(report.find("Build 1 successfully completed"), std::string::npos) << report;
    EXPECT_NE(report.find("Hello from the bubble"), std::string::npos) << report;
    EXPECT_EQ(window.windowTitle(),
              QString("my demo #1.lumo[*] - Quillo - Size = %1 KB").arg(results.nSizeKB));
    // The editor is back: its commands and picture work again.
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(window.findChild<QAction*>("createDemo")->text(), "Create &Demo");

    // An excerpt from the shown last frame is the last frame's movie only.
    const uint32_t wholeFrames = results.nFrameCount;
    ASSERT_NE(ResultWindow(window), nullptr);
    Press({kEscape});
    ClickAt(window.Preview()->mapToGlobal(QPoint(6, 6)));
    Press({kEnd});
    ASSERT_EQ(window.ShownFrame(), 4u);
    Press({kAlt, 'a'});
    ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
    EXPECT_TRUE(window.Publish().LastResults().strError.empty());
    EXPECT_EQ(window.Publish().LastResults().nBuildNumber, 2);
    EXPECT_LT(window.Publish().LastResults().nFrameCount, wholeFrames);
    const std::string page = ReadAll(base + ".htm");

    // "&Show Demo" gives the browser the page's local address, which serves the page.
    const std::string opened = StubOpener();
    ASSERT_NE(ResultWindow(window), nullptr);
    Press({kEscape});
    Press({kAlt, 'w'});
    ASSERT_TRUE(Until([&] { return fs::exists(opened); }, 10000)) << m_prompter.Transcript();
    const std::string address = ReadAll(opened);
    EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    const SHttpReply reply = HttpGetUrl(address);
    EXPECT_EQ(reply.status, 200) << address;
    EXPECT_EQ(reply.body, page);
}

// When a publish ends, a window says what it wrote, where and how large, or the error that
// stopped it; from it the demo is shown and its folder opened. A publish does not change the
// project, so the project stays unmodified.
TEST_F(PublishTestWindow, TheResultWindowSaysWhatWasWrittenWhereAndOpensTheDemoAndItsFolder) {
    const std::string project = MakeProject("result demo #2.lumo", 5);
    CMainWindow& window = Open(project);
    const QString folder = QString::fromStdString(m_dir.Path().string());

    Press({kControl, 'd'});
    ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
    const SPublishResults& results = window.Publish().LastResults();
    ASSERT_TRUE(results.strError.empty()) << results.strError;
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_FALSE(window.Modified());

    QPointer<QDialog> pResult = ResultWindow(window);
    ASSERT_NE(pResult, nullptr);
    Shoot(*pResult, "publish-result");
    EXPECT_EQ(pResult->windowTitle(), "Demo created");
    const QString text = pResult->findChild<QLabel*>("publishResultText")->text();
    EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    // Each file of the set with its size, the movie's as the title gives it.
    for (const char* name : {"result demo #2.swf", "result demo #2.htm", "result demo #2.txt"}) {
        EXPECT_TRUE(text.contains(name)) << name << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains(
        QString("result demo #2.swf</td><td align=\"right\">%1 KB").arg(results.nSizeKB)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(".publish")) << text.toStdString();
    EXPECT_FALSE(text.contains(".lumo")) << text.toStdString();

    QPushButton* pShow = pResult->findChild<QPushButton*>("resultShowDemo");
    QPushButton* pFolder = pResult->findChild<QPushButton*>("resultOpenFolder");
    ASSERT_NE(pShow, nullptr);
    ASSERT_NE(pFolder, nullptr);
    EXPECT_EQ(Opened([&] { Click(pFolder); }), folder.toStdString());
    const std::string address = Opened([&] { Click(pShow); });
    EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    EXPECT_EQ(HttpGetUrl(address).body, ReadAll(m_dir.File("result demo #2.htm")));

    // A movie that cannot be put in place: the window gives the error and leaves the demo alone.
    Press({kEscape});
    // Closed, the window is gone.
    ASSERT_TRUE(Until([&] { return pResult.isNull(); }));
    fs::create_directories(m_dir.File("result demo #2.swf.in"));
    fs::rename(m_dir.File("result demo #2.swf"), m_dir.File("result demo #2.swf.in/old"));
    fs::rename(m_dir.File("result demo #2.swf.in"), m_dir.File("result demo #2.swf"));
    ClickAt(window.Preview()->mapToGlobal(QPoint(6, 6)));
    Press({kControl, 'd'});
    ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
    ASSERT_TRUE(window.Publish().LastResults().bFailed);
    EXPECT_FALSE(window.isWindowModified());
    pResult = ResultWindow(window);
    ASSERT_NE(pResult, nullptr);
    Shoot(*pResult, "publish-result-failed");
    EXPECT_EQ(pResult->windowTitle(), "Demo not created");
    const QString failed = pResult->findChild<QLabel*>("publishResultText")->text();
    const std::string error = "Unable to write " + m_dir.File("result demo #2.swf");
    EXPECT_TRUE(failed.contains(QString::fromStdString(error).toHtmlEscaped()))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("Is a directory")) << failed.toStdString();
    EXPECT_FALSE(failed.contains("KB")) << failed.toStdString();
    // The demo in place is the previous one, which the window does not offer to show.
    EXPECT_EQ(pResult->findChild<QPushButton*>("resultShowDemo"), nullptr);
    // The error is told once, in the result window.
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();
    EXPECT_EQ(Opened([&] { Click(pResult->findChild<QPushButton*>("resultOpenFolder")); }),
              folder.toStdString());
}

// The window offers what its state allows: without a project the capture choices and "Start
// Recording", and no publishing; with one, publishing and no capture choices.
TEST_F(PublishTestWindow, CommandsAreShownAndEnabledAsTheProjectStateAllows) {
    const std::string project = MakeProject("state.lumo", 5);
    m_pStartup = StartProgramWithoutHints(m_dir, {});
    m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
    m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                              m_prompter);
    CMainWindow& window = *m_pWindow;
    window.StartUp();
    window.show();
    ASSERT_TRUE(Until([&] { return window.isActiveWindow(); }));
    Settle(300);

    const char* projectCommands[] = {"createOptions",  "createDemo",    "createExcerpt",
                                     "exportSettings", "uploadPublish", "uploadQuick"};
    QWidget* pCapture = window.findChild<QWidget*>("capturePanel");
    ASSERT_NE(pCapture, nullptr);
    EXPECT_TRUE(pCapture->isVisible());
    EXPECT_TRUE(window.RecordButton()->isVisible());
    for (const char* name : projectCommands) {
        EXPECT_FALSE(window.findChild<QAction*>(name)->isEnabled()) << name;
    }
    // The publish keys do nothing without a project.
    Press({kControl, 'd'});
    Press({kAlt, 'o'});
    EXPECT_FALSE(window.Publish().Publishing());
    EXPECT_EQ(window.Publish().OptionsDialog(), nullptr);
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();

    m_prompter.QueueFileName(project);
    Press({kControl, 'o'});
    ASSERT_TRUE(Until([&] { return window.HasProject(); })) << m_prompter.Transcript();
    Settle(200);
    EXPECT_FALSE(pCapture->isVisible());
    EXPECT_FALSE(window.RecordButton()->isVisible());
    for (const char* name : projectCommands) {
        EXPECT_TRUE(window.findChild<QAction*>(name)->isEnabled()) << name;
    }
    Press({kControl, 'd'});
    ASSERT_TRUE(Published(window));
    EXPECT_TRUE(window.Publish().LastResults().strError.empty());
}

// Problems found at start that do not stop the program are shown in the window, not only on
// the error output: the Print Screen key held by another program, and MP3 encoding that the
// test's program folder does not provide.
TEST_F(PublishTestWindow, ProblemsFoundAtStartAreShownInTheWindow) {
    xcb_connection_t* pOther = xcb_connect(s_pServer->Display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(pOther), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(pOther)).data->root;
    const xcb_keycode_t print = m_pKeyboard->Code(keysym::kPrint);
    ASSERT_NE(print, 0);
    xcb_generic_error_t* pError = xcb_request_check(
        pOther,
        xcb_grab_key_checked(pOther, 1, root, 0, print, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(pError, nullptr);

    m_pStartup = StartProgramWithoutHints(m_dir, {});
    m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
    m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                              m_prompter);
    CMainWindow& window = *m_pWindow;
    // As the program's start does with what it found.
    for (const std::string& text : m_pStartup->Diagnostics()) {
        window.AddNotice(text);
    }
    window.StartUp();
    window.show();
    ASSERT_TRUE(Until([&] { return window.isActiveWindow(); }));
    Settle(300);
    xcb_disconnect(pOther);

    QLabel* pNotices = window.findChild<QLabel*>("notices");
    ASSERT_NE(pNotices, nullptr);
    EXPECT_TRUE(pNotices->isVisible());
    Shoot(window, "start-notices");
    const std::string shown = pNotices->text().toStdString();
    for (const char* text :
         {"The key Print Screen is held by another program.", "MP3 encoding is not available"}) {
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    }
}

// Publishing reads the project: whichever way it starts, from whichever frame, the project is
// left unmodified, so that closing it asks nothing.
TEST_F(PublishTestWindow, PublishingLeavesTheProjectUnmodified) {
    CMainWindow& window = Open(MakeProject("unchanged.lumo", 5));
    struct SWay {
        const char* name;
        int frame;  // shown when the publish starts
        std::function<void()> start;
    };
    const SWay ways[] = {
        {"Create Demo", 1,
         [&] {
             Press({kControl, 'd'});
         }},
        {"Create excerpt", 2,
         [&] {
             Press({kAlt, 'a'});
         }},
        {"Create Options... accepted unchanged", 0,
         [&] {
             Press({kAlt, 'o'});
             ASSERT_TRUE(Until([&] {
                 return window.Publish().OptionsDialog() != nullptr &&
                        window.Publish().OptionsDialog()->isVisible();
             }));
             Settle(300);
             Click(window.Publish().OptionsDialog()->findChild<QDialogButtonBox*>()->button(
                 QDialogButtonBox::Ok));
         }},
    };
    for (const SWay& way : ways) {
        SCOPED_TRACE(way.name);
        if (ResultWindow(window) != nullptr) {
            Press({kEscape});
        }
        ClickAt(window.Preview()->mapToGlobal(QPoint(6, 6)));
        Press({kHome});
        for (int i = 0; i < way.frame; ++i) {
            Press({kRight});
        }
        ASSERT_EQ(window.ShownFrame(), uint32_t(way.frame));
        way.start();
        ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
        EXPECT_TRUE(window.Publish().LastResults().strError.empty());
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_FALSE(window.Modified());
    }
    // Closing asks nothing.
    window.close();
    EXPECT_TRUE(Until([&] { return !window.isVisible(); }));
    EXPECT_TRUE(m_prompter.Messages().empty()) << m_prompter.Transcript();
}

TEST_F(PublishTestWindow, StopCreateCancelsWhileASecondCreateAndClosingAreRefused) {
    CMainWindow& window = Open(MakeProject("long.lumo", 1500));
    const std::string busy = "Publishing in progress.    ";

    Press({kControl, 'd'});
    ASSERT_TRUE(window.Publish().Publishing());
    QAction* pCreate = window.findChild<QAction*>("createDemo");
    EXPECT_EQ(pCreate->text(), "&Stop Create");
    EXPECT_FALSE(window.centralWidget()->isEnabled());
    QProgressDialog* pProgress = window.Publish().Progress().Window();
    ASSERT_NE(pProgress, nullptr);
    EXPECT_TRUE(Until([&] { return pProgress->isVisible() && pProgress->value() > 0; }));
    Shoot(*pProgress, "publish-progress");

    // An excerpt asked for meanwhile is refused, and so is closing (the window's close button).
    Press({kAlt, 'a'});
    EXPECT_EQ(MessagesWith(busy, "Quillo Warning"), 1) << m_prompter.Transcript();
    window.close();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(MessagesWith(busy, "Quillo Warning"), 2) << m_prompter.Transcript();
    ASSERT_TRUE(window.Publish().Publishing()) << "the publish ended before it could be stopped";

    Press({kControl, 'd'});
    ASSERT_TRUE(Published(window, 30000));
    const SPublishResults& results = window.Publish().LastResults();
    EXPECT_TRUE(results.bCancelled);
    EXPECT_EQ(results.nSizeKB, -1);
    EXPECT_NE(ReadAll(m_dir.File("long.txt")).find("Build 1 terminated by user"),
              std::string::npos);
    // The frames placed before the stop still make a movie.
    EXPECT_EQ(ReadAll(m_dir.File("long.swf")).substr(0, 3), "CWS");
    EXPECT_EQ(window.windowTitle(), "long.lumo[*] - Quillo");
    EXPECT_EQ(pCreate->text(), "Create &Demo");
    EXPECT_EQ(m_prompter.Messages().size(), 2u) << m_prompter.Transcript();
}

TEST_F(PublishTestWindow, TheOptionsDialogStoresItsPagesAndTheSchemePageKeepsUserSchemes) {
    const std::string project = MakeProject("options.lumo", 5);
    CMainWindow& window = Open(project);

    Press({kAlt, 'o'});
    ASSERT_TRUE(Until([&] {
        return window.Publish().OptionsDialog() != nullptr &&
               window.Publish().OptionsDialog()->isVisible();
    }));
    CPublishOptionsDialog& dialog = *window.Publish().OptionsDialog();
    Settle(300);
    auto* pPages = dialog.findChild<QListWidget*>("optionPages");
    const auto& names = CPublishOptionsDialog::PageNames();
    ASSERT_EQ(pPages->count(), int(names.size()));
    for (int i = 0; i < pPages->count(); ++i) {
        ClickRow(pPages, i);
        ASSERT_EQ(pPages->currentRow(), i);
        Shoot(dialog, QString("options-%1").arg(i + 1));
    }

    // The web page's border width, typed into its field.
    ClickRow(pPages, 5);
    Click(dialog.findChild<QSpinBox*>("borderWidth"));
    Press({kControl, 'a'});
    Type("3");

    ClickRow(pPages, 3);
    CSchemePage& scheme = *dialog.SchemePage();
    auto* pList = scheme.findChild<QListWidget*>("schemeList");
    auto* pStyle = scheme.findChild<QComboBox*>("barStyle");
    // The colour picker starts with the page's custom colours.
    Click(scheme.findChild<QPushButton*>("colorSymbol"));
    ASSERT_TRUE(Until([] {
        return QApplication::activeModalWidget() != nullptr &&
               QApplication::activeModalWidget()->objectName() == "colorPicker";
    }));
    EXPECT_EQ(QColorDialog::customColor(0), ColorOfRef(0xC2FFFF));
    EXPECT_EQ(QColorDialog::customColor(4), ColorOfRef(0x646464));
    EXPECT_EQ(QColorDialog::customColor(5), ColorOfRef(0xFFFFFF));
    Press({kEscape});
    ASSERT_TRUE(Until([] {
        return QApplication::activeModalWidget() == nullptr ||
               QApplication::activeModalWidget()->objectName() != "colorPicker";
    }));

    // Each look and scheme plays the bar at its height in the scheme's colours: the thumb moves
    // and the time counts.
    struct SLook {
        EBarStyle style;
        int row;
        int height;
    };
    const SLook looks[] = {{kBarClassic, 13, 23},
                           {kBarVistaGlass, 4, 29},
                           {kBarClassic, 0, 23},
                           {kBarVistaBordered, 9, 29},
                           {kBarGlassoSquare, 7, 29}};
    auto has = [](const QImage& picture, uint32_t ref) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixelColor(x, y) == ColorOfRef(ref)) {
                    return true;
                }
            }
        }
        return false;
    };
    CPlayerWidget* pPreview = scheme.PreviewPlayer();
    for (const SLook& look : looks) {
        pStyle->setCurrentIndex(look.style);
        ClickRow(pList, look.row);
        const CControlScheme& chosen = BuiltInSchemes()[size_t(look.row)];
        ASSERT_TRUE(pPreview->HasMovie()) << chosen.m_strName;
        const QImage first = scheme.PreviewPicture();
        EXPECT_EQ(first.height(), look.height) << chosen.m_strName;
        EXPECT_TRUE(has(first, chosen.m_cr[kColorPanel])) << chosen.m_strName;
        EXPECT_TRUE(has(first, chosen.m_cr[kColorButton])) << chosen.m_strName;
        EXPECT_TRUE(Until([&] { return pPreview->CurrentFrame() > 30; })) << chosen.m_strName;
        Settle(100);
        EXPECT_NE(scheme.PreviewPicture(), first) << chosen.m_strName << ": the bar stands still";
        Shoot(scheme, QString("scheme-%1-%2")
                          .arg(BarStyleName(look.style), QString::fromStdString(chosen.m_strName)));
    }
    // Without controls there is nothing to play.
    Click(scheme.findChild<QCheckBox*>("includeControls"));
    EXPECT_FALSE(pPreview->HasMovie());
    EXPECT_FALSE(pPreview->isVisible());
    Click(scheme.findChild<QCheckBox*>("includeControls"));
    EXPECT_TRUE(pPreview->HasMovie());

    // "Add": a name already in the list is refused, a new one is kept in the settings folder.
    const std::string schemeFile =
        m_pStartup->Settings().Folder().File(CControlSchemeList::kFileName);
    auto add = [&](const std::string& name) {
        Click(scheme.findChild<QPushButton*>("addScheme"));
        ASSERT_TRUE(Until([] { return QApplication::activeModalWidget() != nullptr; }));
        EXPECT_EQ(QApplication::activeModalWidget()->windowTitle(), "New control color scheme");
        Type(name);
        Press({kReturn});
        Settle(200);
    };
    add("Gold");
    EXPECT_EQ(MessagesWith("The color scheme Gold already exists.    \nPlease use another name.",
                           "Duplicate scheme name"),
              1)
        << m_prompter.Transcript();
    add("Mine");
    ASSERT_EQ(pList->count(), int(BuiltInSchemes().size()) + 1);
    EXPECT_EQ(pList->currentItem()->text(), "Mine");
    EXPECT_NE(ReadAll(schemeFile).find("Mine\t"), std::string::npos);
    m_prompter.QueueAnswer(EMsgAnswer::Yes);
    Click(scheme.findChild<QPushButton*>("deleteScheme"));
    EXPECT_EQ(MessagesWith("Are you sure you want to delete the Mine color scheme ?",
                           "Delete color scheme"),
              1);
    EXPECT_EQ(pList->count(), int(BuiltInSchemes().size()));
    EXPECT_EQ(ReadAll(schemeFile).find("Mine"), std::string::npos);

    Click(scheme.findChild<QPushButton*>("schemeDefaults"));
    EXPECT_EQ(pStyle->currentIndex(), kDefaultBarStyle);
    EXPECT_EQ(pList->currentItem()->text(), "Midnight");

    // A sound preset fills in its choices; a choice changed by hand shows the preset it now
    // matches, or "Custom".
    ClickRow(pPages, 4);
    auto* pPreset = dialog.findChild<QComboBox*>("compressionPreset");
    auto* pQuality = dialog.findChild<QComboBox*>("soundQuality");
    auto* pChannels = dialog.findChild<QComboBox*>("soundChannels");
    auto* pFrequency = dialog.findChild<QComboBox*>("sampleFrequency");
    EXPECT_EQ(pPreset->currentText(), "Normal");
    pPreset->setCurrentIndex(pPreset->findText("High quality"));
    EXPECT_EQ(pQuality->currentText(), "High (5 bit)");
    EXPECT_EQ(pChannels->currentText(), "Stereo");
    EXPECT_EQ(pFrequency->currentText(), "44 kHz");
    pFrequency->setCurrentIndex(pFrequency->findText("22 kHz"));
    EXPECT_EQ(pPreset->currentText(), "Custom");
    pChannels->setCurrentIndex(pChannels->findText("Mono"));
    pQuality->setCurrentIndex(pQuality->findText("Normal (4 bit)"));
    EXPECT_EQ(pPreset->currentText(), "Medium quality");
    Shoot(dialog, "options-sound-preset");

    // OK stores the options in the project and publishes with them.
    Click(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
    ASSERT_NE(ResultWindow(window), nullptr);
    Press({kEscape});
    EXPECT_EQ(window.Project().m_Settings.m_nBorderWidth, 3);
    const SSoundPage& sound = window.Project().m_Settings.m_block.m_sound;
    EXPECT_EQ(sound.m_nQuality, 2);
    EXPECT_EQ(sound.m_nChannels, 0);
    EXPECT_EQ(sound.m_nFrequency, 2);
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_NE(ReadAll(m_dir.File("options.htm")).find("border: 3px solid"), std::string::npos);

    // Saved, the same options reach `quillo publish`.
    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));
    fs::remove(m_dir.File("options.htm"));
    Quillo({"publish", project});
    EXPECT_NE(ReadAll(m_dir.File("options.htm")).find("border: 3px solid"), std::string::npos);
}

// The mouse options of the "Movie" page: off, the editor's picture shows the recorded cursor
// alone; on, the halo in the chosen colour and the shadow lie under it as `quillo frame
// --overlays` draws them, a hidden cursor shows its halo alone, and the published movie places
// halo, shadow and a click ring of the chosen size; with the mouse not displayed the movie shows
// none of them.
TEST_F(PublishTestWindow, TheMouseOptionsDrawUnderTheCursorInThePictureAndReachTheMovie) {
    const std::string project = m_dir.File("mouse #1.lumo");
    ASSERT_TRUE(MakeCursorProject(m_dir.Path().string(), project));
    CMainWindow& window = Open(project);
    // Left of the square, where only the halo reaches; right of it, where the shadow falls.
    const QPoint haloAt(kCursorX - 3, kCursorY + 4);
    const QPoint shadowAt(kCursorX + 9, kCursorY + 4);
    const QPoint insideAt(kCursorX + 3, kCursorY + 3);
    const QColor background(0xF0, 0xF0, 0xF0);
    auto pictureOf = [&](uint32_t frame) {
        window.ShowFrame(frame);
        Settle(50);
        return window.Preview()->Picture();
    };
    const QImage plain = pictureOf(0);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.pixelColor(haloAt), background);
    EXPECT_EQ(plain.pixelColor(shadowAt), background);
    EXPECT_EQ(plain.pixelColor(insideAt), QColor(0, 0, 0));
    // A hidden cursor shows nothing without "Show hidden activity".
    EXPECT_EQ(pictureOf(2).pixelColor(insideAt), background);

    auto openOptions = [&]() -> CPublishOptionsDialog& {
        Press({kAlt, 'o'});
        EXPECT_TRUE(Until([&] {
            return window.Publish().OptionsDialog() != nullptr &&
                   window.Publish().OptionsDialog()->isVisible();
        }));
        Settle(300);
        return *window.Publish().OptionsDialog();
    };
    auto publishWith = [&](CPublishOptionsDialog& dialog) {
        Click(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        ASSERT_TRUE(Published(window)) << m_prompter.Transcript();
        ASSERT_TRUE(window.Publish().LastResults().strError.empty())
            << window.Publish().LastResults().strError;
        // The result window takes the keys until it is closed.
        ASSERT_NE(ResultWindow(window), nullptr);
        Press({kEscape});
    };

    CPublishOptionsDialog& dialog = openOptions();
    for (const char* name : {"highlightMouse", "mouseShadow", "hiddenActivity"}) {
        auto* pBox = dialog.findChild<QCheckBox*>(name);
        ASSERT_NE(pBox, nullptr) << name;
        ASSERT_FALSE(pBox->isChecked()) << name;
        ClickBox(pBox);
        EXPECT_TRUE(pBox->isChecked()) << name;
    }
    ASSERT_TRUE(dialog.findChild<QCheckBox*>("displayMouse")->isChecked());
    ASSERT_TRUE(dialog.findChild<QCheckBox*>("animatedClick")->isChecked());
    Click(dialog.findChild<QSpinBox*>("clickSize"));
    Press({kControl, 'a'});
    Type("6");
    // The colour, typed as its web name into the picker.
    Click(dialog.findChild<QPushButton*>("clickColor"));
    ASSERT_TRUE(Until([] {
        return QApplication::activeModalWidget() != nullptr &&
               QApplication::activeModalWidget()->objectName() == "colorPicker";
    }));
    QLineEdit* pWebName = nullptr;
    for (QLineEdit* pEdit : QApplication::activeModalWidget()->findChildren<QLineEdit*>()) {
        if (pEdit->isVisible() && pEdit->text().startsWith('#')) {
            pWebName = pEdit;
        }
    }
    ASSERT_NE(pWebName, nullptr);
    // The digits after the "#" the field keeps.
    Click(pWebName);
    Press({kHome});
    Press({kRight});
    Press({kShift, kEnd});
    Type("ff4000");
    Shoot(*QApplication::activeModalWidget(), "options-mouse-color");
    Press({kReturn});
    ASSERT_TRUE(Until([] {
        return QApplication::activeModalWidget() == nullptr ||
               QApplication::activeModalWidget()->objectName() != "colorPicker";
    }));
    Shoot(dialog, "options-mouse");
    publishWith(dialog);

    const CSettingsBlock& stored = window.Project().m_Settings.m_block;
    EXPECT_EQ(stored.m_bDisplayMouse, 1);
    EXPECT_EQ(stored.m_bHighlightMouse, 1);
    EXPECT_EQ(stored.m_bMouseShadow, 1);
    EXPECT_EQ(stored.m_bShowHiddenActivity, 1);
    EXPECT_EQ(stored.m_bAnimatedClick, 1);
    EXPECT_EQ(stored.m_nClickSize, 6);
    EXPECT_EQ(stored.m_crClick, 0x0040FF);

    // The halo of orange red keeps the light red and takes away more blue than green; the black
    // shadow takes away red too.
    const QImage lit = pictureOf(0);
    const QColor halo = lit.pixelColor(haloAt);
    EXPECT_GE(halo.red(), 0xF0) << halo.name().toStdString();
    EXPECT_LT(halo.green(), 0xF0 - 10) << halo.name().toStdString();
    EXPECT_LT(halo.blue(), halo.green()) << halo.name().toStdString();
    EXPECT_LT(lit.pixelColor(shadowAt).red(), 0xF0 - 30)
        << lit.pixelColor(shadowAt).name().toStdString();
    EXPECT_EQ(lit.pixelColor(insideAt), QColor(0, 0, 0));
    Shoot(window, "editor-mouse-halo");
    // The hidden cursor's activity: the halo alone, tinted over the place of the square.
    const QColor hidden = pictureOf(2).pixelColor(insideAt);
    EXPECT_GE(hidden.red(), 0xF0) << hidden.name().toStdString();
    EXPECT_LT(hidden.green(), 0xF0 - 10) << hidden.name().toStdString();
    EXPECT_LT(hidden.blue(), hidden.green()) << hidden.name().toStdString();

    // Saved, `quillo frame --overlays` draws the same picture from the stored options.
    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));
    const std::string overlays = m_dir.File("overlays.png");
    Quillo({"frame", project, "1", overlays, "--overlays"});
    const QImage drawn = QImage(QString::fromStdString(overlays)).convertToFormat(lit.format());
    ASSERT_EQ(drawn.size(), lit.size());
    for (int y = kCursorY - 12; y < kCursorY + 28; ++y) {
        for (int x = kCursorX - 12; x < kCursorX + 28; ++x) {
            ASSERT_EQ(drawn.pixel(x, y), lit.pixel(x, y)) << x << "," << y;
        }
    }

    // The movie: halo, shadow and cursor bitmaps at their places, the ring of six frames at the
    // click.
    const std::string movie = m_dir.File("mouse #1.swf");
    auto placedAt = [](const QJsonArray& tags) {
        std::set<std::pair<int, int>> at;
        std::map<int, int> spriteFrames;
        int ringFrames = -1;
        for (const QJsonValue& value : tags) {
            const QJsonObject tag = value.toObject();
            if (tag["kind"].toString() == "DefineSprite") {
                spriteFrames[tag["id"].toInt()] = tag["frameCount"].toInt();
            } else if (tag["kind"].toString() == "PlaceObject" && tag.contains("characterId")) {
                const QJsonObject m = tag["matrix"].toObject();
                at.emplace(m["tx"].toInt() / 20, m["ty"].toInt() / 20);
                if (tag["name"].toString() == "mouseflash") {
                    ringFrames = spriteFrames[tag["characterId"].toInt()];
                }
            }
        }
        return std::pair(at, ringFrames);
    };
    if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const SJudgeRun parsed = CSwfJudges::Parse(movie);
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    const auto [at, ringFrames] = placedAt(parsed.json["tags"].toArray());
    const int radius = (16 + 16) / 3;
    EXPECT_TRUE(at.count({kCursorX, kCursorY}));
    EXPECT_TRUE(at.count({kCursorX - radius, kCursorY - radius}));
    EXPECT_TRUE(at.count({kCursorX + kShadowOffsetX, kCursorY + kShadowOffsetY}));
    // "Click size" frames of growing circles and an empty one.
    EXPECT_EQ(ringFrames, 6 + 1);

    // Everything off: the editor shows the cursor alone again, the movie no cursor at all.
    CPublishOptionsDialog& off = openOptions();
    for (const char* name : {"displayMouse", "highlightMouse", "mouseShadow", "animatedClick"}) {
        ClickBox(off.findChild<QCheckBox*>(name));
        EXPECT_FALSE(off.findChild<QCheckBox*>(name)->isChecked()) << name;
    }
    publishWith(off);
    EXPECT_EQ(window.Project().m_Settings.m_block.m_bDisplayMouse, 0);
    EXPECT_EQ(pictureOf(0).pixelColor(haloAt), background);
    EXPECT_EQ(pictureOf(0).pixelColor(shadowAt), background);
    const SJudgeRun bare = CSwfJudges::Parse(movie);
    ASSERT_EQ(bare.exitCode, 0) << bare.output;
    const auto [bareAt, bareRing] = placedAt(bare.json["tags"].toArray());
    EXPECT_FALSE(bareAt.count({kCursorX, kCursorY}));
    EXPECT_FALSE(bareAt.count({kCursorX - radius, kCursorY - radius}));
    EXPECT_EQ(bareRing, -1);
}

TEST(PublishTitle, TheTitleGivesTheLastMovieSizeInKilobytesOrMegabytes) {
    const std::tuple<const char*, int64_t, const char*> cases[] = {
        {"a.lumo[*] - Quillo", 120, "a.lumo[*] - Quillo - Size = 120 KB"},
        {"a.lumo[*] - Quillo", 9999, "a.lumo[*] - Quillo - Size = 9999 KB"},
        {"a.lumo[*] - Quillo", 10000, "a.lumo[*] - Quillo - Size = 9 MB"},
        {"a.lumo[*] - Quillo - Size = 9 MB", 20480, "a.lumo[*] - Quillo - Size = 20 MB"},
        {"a.lumo[*] - Quillo - Size = 120 KB", -1, "a.lumo[*] - Quillo"},
    };
    for (const auto& [title, size, expected] : cases) {
        EXPECT_EQ(CPublishController::TitleWithSize(title, size), expected) << title;
    }
}

}  // namespace
