// The editor's navigation aids, outside image editing, clipboard and project switching on a
// private X server with a window manager, driven by synthetic keys and mouse clicks: bookmarks,
// the last edit location and the scroll bar's menu of edits and link targets; pictures edited by
// an outside editor (the desktop's default application for pictures, set in private XDG folders)
// landing on their own frames and saved; the clipboard round trip; and Open of another project.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/EditorController.h"
#include "app/FramePreview.h"
#include "app/MainWindow.h"
#include "app/NavigationController.h"
#include "app/OutsideEditController.h"
#include "app/RecordingDialogs.h"
#include "app/Startup.h"
#include "editor/BubbleTextPanel.h"
#include "editor/outside/ExternalEditSlots.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/DemoProject.h"
#include "settings/SettingsFiles.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestKeySyms.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XTestInput.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;
using namespace testkeys;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* pAction : menu.actions()) {
        texts << (pAction->isSeparator() ? QString("-") : pAction->text());
    }
    return texts;
}

// One X server with a window manager for the whole program: Qt stays connected to the first
// display it opens.
struct SDesktop {
    CXvfbServer server{{1024, 768, true}};
    CWindowManager manager{server.Display()};
    CTestKeyboard keyboard{server.Display()};
    CXTestInput mouse{server.Display()};
};

class EditorAidsTestWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_pDesktop = std::make_unique<SDesktop>(); }
    static void TearDownTestSuite() { s_pDesktop.reset(); }

    void SetUp() override {
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(s_pDesktop->manager.Running());
        ASSERT_TRUE(m_keyboard.Ok());
        ASSERT_TRUE(m_mouse.Ok());
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        // The desktop's programs come from the test's own XDG folders only.
        setenv("XDG_CONFIG_HOME", m_dir.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_dir.File("data").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", m_dir.File("none").c_str(), 1);
        setenv("XDG_DATA_DIRS", m_dir.File("none").c_str(), 1);
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER"}) {
            unsetenv(name);
        }
        static int argc = 1;
        static char name[] = "quillo_tests_editor_aids";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
        m_project = m_dir.File("my demo #1.lumo");
        ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), m_project, {50, 20, 20, 20, 20, 50}));
    }

    // Opens the test project in a window and waits until it has the focus.
    std::unique_ptr<CMainWindow> Open() {
        m_pStartup = StartProgramWithoutHints(m_dir, {m_project});
        m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
        auto pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(),
                                                     m_pStartup->CommandLine(), m_prompter);
        pWindow->StartUp();
        pWindow->show();
        EXPECT_TRUE(Until([&] { return pWindow->HasProject() && pWindow->isActiveWindow(); }))
            << m_prompter.Transcript();
        Settle(300);
        return pWindow;
    }

    void Press(std::initializer_list<xcb_keysym_t> keys) {
        m_keyboard.Press(keys);
        Settle(60);
    }
    // Presses the keys and waits until the frame with index nExpected is shown; a key that moves
    // nowhere is then handled before the next one.
    bool PressTo(CMainWindow& window, std::initializer_list<xcb_keysym_t> keys,
                 uint32_t nExpected) {
        m_keyboard.Press(keys);
        return Until([&] { return window.ShownFrame() == nExpected; }, 3000);
    }
    void ClickAt(const QPoint& global, uint8_t nButton = 1) {
        m_mouse.MoveTo(global.x(), global.y());
        m_mouse.Click(nButton);
        m_mouse.Sync();
        Settle();
    }
    // Focuses the preview with a click on a corner of the picture, away from the overlays.
    void FocusPreview(CMainWindow& window) {
        CFramePreview* pPreview = window.Preview();
        ClickAt(pPreview->mapToGlobal(pPreview->PictureRect().topLeft() + QPoint(3, 3)));
    }
    void GoTo(CMainWindow& window, uint32_t nIndex) {
        window.ShowFrame(nIndex);
        FocusPreview(window);
    }

    void Shoot(const char* name) {
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            const std::string command = "DISPLAY=" + m_server.Display() + " import -window root '" +
                                        std::string(dir) + "/" + name + ".png'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
    }

    // The desktop's default program for pictures: a script that notes the files it is given.
    std::string InstallFakeImageEditor() {
        const std::string log = m_dir.File("editor.log");
        const std::string script = m_dir.File("fake-editor");
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
        ::chmod(script.c_str(), 0755);
        fs::create_directories(m_dir.File("data/applications"));
        std::ofstream(m_dir.File("data/applications/fake-editor.desktop"))
            << "[Desktop Entry]\nType=Application\nName=Fake Editor\nExec=" << script
            << " %f\nMimeType=image/bmp;image/x-ms-bmp;\n";
        fs::create_directories(m_dir.File("config"));
        std::ofstream(m_dir.File("config/mimeapps.list"))
            << "[Default Applications]\nimage/bmp=fake-editor.desktop\n"
               "image/x-ms-bmp=fake-editor.desktop\n";
        return log;
    }

    QImage FrameFromFile(int nFrame) {
        const std::string png = m_dir.File("frame" + std::to_string(nFrame) + ".png");
        const pid_t pid =
            SpawnProgram({QUILLO_BIN, "frame", m_project, std::to_string(nFrame), png}, {});
        EXPECT_EQ(WaitForExit(pid, 60), 0);
        return QImage(QString::fromStdString(png));
    }

    static inline std::unique_ptr<SDesktop> s_pDesktop;
    CXvfbServer& m_server = s_pDesktop->server;
    CTestKeyboard& m_keyboard = s_pDesktop->keyboard;
    CXTestInput& m_mouse = s_pDesktop->mouse;
    CTempDir m_dir;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CStartup> m_pStartup;
    std::string m_project;
};

// A bookmark's entry shows its bubble's text as written: letters beyond ASCII stay whole and a
// "&" is itself instead of underlining the letter after it.
TEST_F(EditorAidsTestWindow, BookmarkEntriesShowTheBubbleTextAsWritten) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    CDemoProject& p = window.Project();
    GoTo(window, 4);
    ASSERT_NE(window.Editor().TextPanel(), nullptr);
    ClickAt(window.Editor().TextPanel()->mapToGlobal(window.Editor().TextPanel()->rect().center()));
    Press({'n'});
    ASSERT_TRUE(Until([&] { return p.FrameAt(4)->HasTalkBubble(); }));

    struct SCase {
        std::u16string text;
        xcb_keysym_t key;
        int bookmark;
        QString entry;
    };
    const SCase cases[] = {
        {u"Grüße aus Köln", '1', 1, QString::fromUtf8("Frame &5   Grüße aus Köln   \tCtrl+1")},
        {u"Save & close", '2', 2, "Frame &5   Save && close   \tCtrl+2"},
    };
    for (const SCase& c : cases) {
        p.FrameAt(4)->m_pText = c.text;
        FocusPreview(window);
        Press({kAlt, c.key});
        ASSERT_TRUE(
            Until([&] { return window.Editor().Navigator().Bookmark(c.bookmark).nFrame == 5; }));
        EXPECT_EQ(window.Navigation().GoToBookmarkMenu()->actions()[c.bookmark - 1]->text(),
                  c.entry);
    }
}

// The frame's duration is said once: a frame whose hotspot holds the movie says so under the
// preview and in the duration box instead of a time it is never shown for, and a duration typed
// into the box is the one the display shows.
TEST_F(EditorAidsTestWindow, AFrameShowsOneDuration) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    auto* pBox = window.findChild<QSpinBox*>("frameDuration");
    ASSERT_NE(pBox, nullptr);
    const CFrameInfo& frame = *window.Project().FrameAt(2);
    GoTo(window, 2);

    struct SStep {
        const char* what;
        std::function<void()> act;
        QString text;
        QString box;
    };
    const SStep steps[] = {
        {"recorded frame", [] {}, "Duration 0.20 s", "20"},
        {"hotspot added",
         [&] {
             Press({kAlt, 'h'});
             ASSERT_TRUE(Until([&] { return frame.HasHotspot(); }));
         },
         "Waits for a click", "Waits for a click"},
        {"duration typed",
         [&] {
             ClickAt(pBox->mapToGlobal(pBox->rect().center()));
             Press({kControl, 'a'});
             for (xcb_keysym_t c : {'1', '5', '0'}) {
                 Press({c});
             }
             Press({kReturn});
             ASSERT_TRUE(Until([&] { return frame.m_nDuration == 150; }));
         },
         "Duration 1.50 s", "150"},
    };
    for (const SStep& step : steps) {
        step.act();
        EXPECT_EQ(window.DurationText().toStdString(), step.text.toStdString()) << step.what;
        EXPECT_EQ(pBox->text().toStdString(), step.box.toStdString()) << step.what;
    }
    Shoot("duration-waits");
}

// A deleted frame and a chapter's first frame are marked beside the frame number, where the eye
// goes after a step; the marks go with the frame and leave with an undo.
TEST_F(EditorAidsTestWindow, DeletedAndChapterFramesAreMarked) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    auto* pMarks = window.findChild<QLabel*>("frameMarks");
    ASSERT_NE(pMarks, nullptr);
    const CFrameInfo& frame = *window.Project().FrameAt(3);
    GoTo(window, 3);
    EXPECT_FALSE(pMarks->isVisible());

    Press({kDelete});
    ASSERT_TRUE(Until([&] { return frame.m_bDeleted != 0; }));
    Press({kAlt, 'r'});
    ASSERT_TRUE(Until([&] {
        return window.Editor().OpenDialog() != nullptr && window.Editor().OpenDialog()->isVisible();
    }));
    for (xcb_keysym_t c : {'i', 'n', 't', 'r', 'o'}) {
        Press({c});
    }
    Press({kReturn});
    ASSERT_TRUE(Until([&] { return frame.HasChapter(); }));
    Settle(200);
    Shoot("frame-marks");

    struct SCase {
        uint32_t nFrame;
        bool bShown;
        std::vector<QString> texts;
    };
    const SCase cases[] = {
        {3, true, {"Deleted", "Chapter: intro"}},
        {2, false, {}},
    };
    for (const SCase& c : cases) {
        GoTo(window, c.nFrame);
        EXPECT_EQ(pMarks->isVisible(), c.bShown) << "frame " << c.nFrame;
        for (const QString& text : c.texts) {
            EXPECT_TRUE(pMarks->text().contains(text))
                << "frame " << c.nFrame << ": " << pMarks->text().toStdString();
        }
    }
    GoTo(window, 3);
    Press({kControl, kShift, 'z'});
    ASSERT_TRUE(Until([&] { return !frame.HasChapter(); }));
    EXPECT_FALSE(pMarks->text().contains("Chapter")) << pMarks->text().toStdString();
    EXPECT_TRUE(pMarks->text().contains("Deleted")) << pMarks->text().toStdString();
}

// Where a new user hesitated: "Active Window" says to click the window to record, and the stop
// dialog says what its four buttons do.
TEST_F(EditorAidsTestWindow, ActiveWindowAndTheStopDialogSayWhatToDo) {
    m_pStartup = StartProgramWithoutHints(m_dir, {});
    m_pStartup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
    CMainWindow window(m_pStartup->Settings(), m_pStartup->CommandLine(), m_prompter);
    window.StartUp();
    window.show();
    ASSERT_TRUE(Until([&] { return window.isActiveWindow(); }));
    auto* pHint = window.findChild<QLabel*>("captureHint");
    ASSERT_NE(pHint, nullptr);
    QPushButton* pActive = nullptr;
    for (QPushButton* pButton : window.findChildren<QPushButton*>()) {
        if (pButton->text() == "Active Window") {
            pActive = pButton;
        }
    }
    ASSERT_NE(pActive, nullptr);
    ClickAt(pActive->mapToGlobal(pActive->rect().center()));
    ASSERT_TRUE(Until([&] { return pHint->isVisible(); }));
    EXPECT_TRUE(pHint->text().contains("Click the window to record"))
        << pHint->text().toStdString();
    Shoot("active-window-hint");
    window.SetCaptureMode(0);
    EXPECT_FALSE(pHint->isVisible());

    QString explained;
    QTimer::singleShot(300, [&] {
        QWidget* pDialog = QApplication::activeModalWidget();
        ASSERT_NE(pDialog, nullptr);
        if (auto* pText = pDialog->findChild<QLabel*>("stopExplained")) {
            explained = pText->text();
        }
        Shoot("stop-dialog");
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
            if (pButton->text() == "Continue Recording") {
                ClickAt(pButton->mapToGlobal(pButton->rect().center()));
            }
        }
    });
    EXPECT_EQ(AskStopAnswer(&window), EStopAnswer::ContinueRecording);
    for (const char* button : {"Stop and Save", "Continue Recording", "New Recording", "Exit"}) {
        EXPECT_TRUE(explained.contains(button)) << button << " in " << explained.toStdString();
    }
    window.close();
}

// Mouse > Restore undoes Mouse > Hide on a frame whose clicks and position are as recorded.
TEST_F(EditorAidsTestWindow, MouseRestoreShowsTheMouseThatHideHid) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    GoTo(window, 2);
    QMenu* pMouse = nullptr;
    for (QAction* pAction : window.menuBar()->actions()) {
        if (pAction->text() == "Mouse") {
            pMouse = pAction->menu();
        }
    }
    ASSERT_NE(pMouse, nullptr);
    auto choose = [&](const QString& text) {
        ClickAt(window.menuBar()->mapToGlobal(
            window.menuBar()->actionGeometry(pMouse->menuAction()).center()));
        ASSERT_TRUE(Until([&] { return pMouse->isVisible(); }));
        for (QAction* pAction : pMouse->actions()) {
            if (pAction->text() == text) {
                ClickAt(pMouse->mapToGlobal(pMouse->actionGeometry(pAction).center()));
            }
        }
        ASSERT_TRUE(Until([&] { return !pMouse->isVisible(); }));
    };
    const CFrameInfo& frame = *window.Project().FrameAt(2);
    choose("&Hide");
    ASSERT_TRUE(Until([&] { return frame.m_bMouseHidden != 0; }));
    EXPECT_EQ(frame.m_bShowMouse, 0);
    choose("&Restore");
    EXPECT_TRUE(Until([&] { return frame.m_bMouseHidden == 0; }));
    EXPECT_EQ(frame.m_bShowMouse, 1);
}

TEST_F(EditorAidsTestWindow, BookmarksLastEditAndScrollBarMenuFindEditedFrames) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    CDemoProject& p = window.Project();
    CNavigationController& navigation = window.Navigation();

    // Frame 1 links to frames 4 and 6 (its hotspot's go-to and "Show until" frames).
    CFrameInfo& first = *p.FrameAt(0);
    first.m_bHotspot = 1;
    first.m_bHotspotGoto = 1;
    first.m_nHotspotGotoFrame = 4;
    first.m_bHotspotShowUntil = 1;
    first.m_nHotspotUntilFrame = 6;
    first.m_rcHotspot = {200, 150, 260, 190};
    // Frame 6 has a down click.
    p.FrameAt(5)->m_bClickDown = 1;

    // Edits: a hotspot on frame 2, a bubble typed on frame 5.
    GoTo(window, 1);
    Press({kAlt, 'h'});
    ASSERT_TRUE(Until([&] { return p.FrameAt(1)->HasHotspot(); }));
    GoTo(window, 4);
    ASSERT_NE(window.Editor().TextPanel(), nullptr);
    ClickAt(window.Editor().TextPanel()->mapToGlobal(window.Editor().TextPanel()->rect().center()));
    for (xcb_keysym_t c : {'n', 'o', 't', 'e'}) {
        Press({c});
    }
    ASSERT_TRUE(Until([&] { return p.FrameAt(4)->HasTalkBubble(); }));

    // Bookmark 3 on frame 3; bookmark 9 is unassigned and goes nowhere.
    GoTo(window, 2);
    Press({kAlt, '3'});
    ASSERT_TRUE(Until([&] { return window.Editor().Navigator().Bookmark(3).nFrame == 3; }));
    EXPECT_EQ(navigation.AddBookmarkMenu()->actions()[2]->text(), "assigned to frame &3   \tAlt+3");
    EXPECT_EQ(navigation.GoToBookmarkMenu()->actions()[2]->text(), "Frame &3      \tCtrl+3");
    EXPECT_EQ(navigation.GoToBookmarkMenu()->actions()[8]->text(), "Bookmark &9\tCtrl+9");
    EXPECT_TRUE(PressTo(window, {kHome}, 0u));
    Press({kControl, '9'});
    Settle(400);
    EXPECT_EQ(window.ShownFrame(), 0u) << "bookmark 9 is unassigned";
    EXPECT_TRUE(PressTo(window, {kControl, '3'}, 2u));

    // The last edit location is frame 5; pressed there, back to frame 3; then again frame 5.
    EXPECT_TRUE(PressTo(window, {kControl, 'l'}, 4u));
    // A bookmark on a frame with a bubble shows the bubble's text.
    Press({kAlt, '7'});
    ASSERT_TRUE(Until([&] { return window.Editor().Navigator().Bookmark(7).nFrame == 5; }));
    EXPECT_EQ(navigation.GoToBookmarkMenu()->actions()[6]->text(), "Frame &5   note   \tCtrl+7");
    navigation.GoToBookmarkMenu()->popup(window.mapToGlobal(QPoint(500, 200)));
    Settle(300);
    Shoot("bookmark-menu");
    navigation.GoToBookmarkMenu()->close();
    Settle();
    FocusPreview(window);
    EXPECT_TRUE(PressTo(window, {kControl, 'l'}, 2u));
    EXPECT_TRUE(PressTo(window, {kControl, 'l'}, 4u));

    // Previous and next edited frame, next mouse click.
    EXPECT_TRUE(PressTo(window, {kControl, kLeft}, 1u));
    EXPECT_TRUE(PressTo(window, {kControl, kLeft}, 0u)) << "frame 1 has a hotspot";
    EXPECT_TRUE(PressTo(window, {kControl, kRight}, 1u));
    EXPECT_TRUE(PressTo(window, {kShift, kRight}, 5u));
    Press({kShift, kRight});
    Settle(400);
    EXPECT_EQ(window.ShownFrame(), 5u) << "no later click";

    // The scroll bar's menu on frame 1: the edits, then its link targets.
    GoTo(window, 0);
    QScrollBar* pBar = window.FrameBar();
    ClickAt(pBar->mapToGlobal(QPoint(pBar->width() / 2, pBar->height() / 2)), 3);
    ASSERT_TRUE(Until([&] {
        return navigation.ScrollBarMenu() != nullptr && navigation.ScrollBarMenu()->isVisible();
    }));
    Settle(200);
    Shoot("scroll-bar-menu");
    QMenu& menu = *navigation.ScrollBarMenu();
    EXPECT_EQ(Texts(menu),
              (QStringList{"Frame &5   note", "Frame &2   ", "-", "Frame &6   ", "Frame &4   "}));
    QAction* pFour = menu.actions()[4];
    ClickAt(menu.mapToGlobal(menu.actionGeometry(pFour).center()));
    EXPECT_TRUE(Until([&] { return window.ShownFrame() == 3u; }));

    // A duplicate inserted after frame 3 moves the edits after it, and the bookmark stays.
    GoTo(window, 2);
    Press({kAlt, 'd'});
    ASSERT_TRUE(Until([&] { return p.FrameCount() == 7u; }));
    EXPECT_TRUE(PressTo(window, {kHome}, 0u));
    EXPECT_TRUE(PressTo(window, {kControl, 'l'}, 5u)) << "frame 5 is frame 6 now";
    EXPECT_TRUE(PressTo(window, {kControl, '3'}, 2u));
    GoTo(window, 0);
    navigation.ShowScrollBarMenu(pBar->mapToGlobal(QPoint(pBar->width() / 2, 0)));
    ASSERT_NE(navigation.ScrollBarMenu(), nullptr);
    EXPECT_EQ(Texts(*navigation.ScrollBarMenu()),
              (QStringList{"Frame &6   note", "Frame &2   ", "-", "Frame &7   ", "Frame &5   "}));
    navigation.ScrollBarMenu()->close();

    m_prompter.QueueAnswer(EMsgAnswer::No);
    window.close();
}

TEST_F(EditorAidsTestWindow, PicturesEditedOutsideLandOnTheirOwnFramesAndAreSaved) {
    const std::string log = InstallFakeImageEditor();
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    CDemoProject& p = window.Project();
    const QImage recorded1 = FrameFromFile(1);

    for (uint32_t nIndex : {1u, 2u}) {
        GoTo(window, nIndex);
        Press({kAlt, 'e'});
        ASSERT_TRUE(Until([&] {
            const CExternalEditSlots* pSlots = window.OutsideEdit().Slots();
            return pSlots != nullptr && pSlots->CurrentSlot() == static_cast<int>(nIndex) - 1;
        }));
    }
    ASSERT_TRUE(Until([&] { return Lines(log).size() == 2; }, 10000)) << m_prompter.Transcript();
    // The two editors run side by side, so either may write its line first.
    std::vector<std::string> opened = Lines(log);
    std::sort(opened.begin(), opened.end());
    const QString slot0 = window.OutsideEdit().Slots()->SlotPath(0);
    const QString slot1 = window.OutsideEdit().Slots()->SlotPath(1);
    EXPECT_EQ(opened, (std::vector<std::string>{slot0.toStdString(), slot1.toStdString()}));
    // The outside editor gets the frame's picture as shown.
    EXPECT_EQ(QImage(slot1).convertToFormat(QImage::Format_RGB32),
              window.Preview()->Picture().convertToFormat(QImage::Format_RGB32));

    // The outside editor saves slot 1's file as green at full size, slot 2's as blue at half size.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QImage green(320, 200, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    QImage blue(160, 100, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(green.save(slot0, "BMP"));
    ASSERT_TRUE(blue.save(slot1, "BMP"));
    QElapsedTimer arrived;
    arrived.start();
    ASSERT_TRUE(Until([&] { return p.FrameAt(1)->m_pPicture && p.FrameAt(2)->m_pPicture; }));
    EXPECT_LT(arrived.elapsed(), 1000);
    EXPECT_FALSE(p.FrameAt(0)->m_pPicture.has_value());
    EXPECT_FALSE(p.FrameAt(3)->m_pPicture.has_value());
    EXPECT_TRUE(window.isWindowModified());

    // Each import is one step of the history.
    Press({kControl, kShift, 'z'});
    EXPECT_TRUE(Until([&] { return !p.FrameAt(2)->m_pPicture.has_value(); }));
    EXPECT_TRUE(p.FrameAt(1)->m_pPicture.has_value());
    Press({kControl, kShift, 'y'});
    EXPECT_TRUE(Until([&] { return p.FrameAt(2)->m_pPicture.has_value(); }));

    // "Edit With..." offers the installed programs for pictures and runs the one chosen. Its
    // dialog runs its own event loop: the choice is made from a timer.
    GoTo(window, 3);
    bool bChooserShown = false;
    QTimer::singleShot(800, &window, [&] {
        bChooserShown = QApplication::activeModalWidget() != nullptr;
        Shoot("edit-with");
        m_keyboard.Press({kReturn});
    });
    window.OutsideEdit().EditWith();
    EXPECT_TRUE(bChooserShown);
    ASSERT_TRUE(Until([&] { return Lines(log).size() == 3; }, 10000)) << m_prompter.Transcript();
    EXPECT_EQ(Lines(log)[2], window.OutsideEdit().Slots()->SlotPath(2).toStdString());

    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));
    const QImage saved1 = FrameFromFile(1);
    const QImage saved2 = FrameFromFile(2);
    const QImage saved3 = FrameFromFile(3);
    EXPECT_EQ(saved1, recorded1);
    ASSERT_EQ(saved2.size(), QSize(320, 200));
    ASSERT_EQ(saved3.size(), QSize(320, 200));
    for (QPoint at : {QPoint(5, 5), QPoint(160, 100), QPoint(315, 195)}) {
        EXPECT_EQ(saved2.pixel(at) & 0xFFFFFF, 0x00C800u) << at.x();
        EXPECT_EQ(saved3.pixel(at) & 0xFFFFFF, 0x0000C8u) << at.x();
    }
    window.close();
}

TEST_F(EditorAidsTestWindow, AFailedWriteStartsNoEditor) {
    const std::string log = InstallFakeImageEditor();
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    window.Settings().m_settings.m_strTempDirectory = m_dir.File("missing/folder") + "/";
    FocusPreview(window);
    Press({kAlt, 'e'});
    Settle(1000);
    EXPECT_NE(m_prompter.Transcript().find("could not be written"), std::string::npos)
        << m_prompter.Transcript();
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(window.Project().FrameAt(0)->m_pPicture.has_value());
    window.close();
}

TEST_F(EditorAidsTestWindow, CopyAndPasteGoThroughTheClipboard) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    CDemoProject& p = window.Project();

    GoTo(window, 3);
    Press({kAlt, 'c'});
    ASSERT_TRUE(Until([] { return !QGuiApplication::clipboard()->image().isNull(); }));
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(320, 200));
    const QImage shown = window.Preview()->Picture().convertToFormat(QImage::Format_RGB32);
    for (QPoint at : {QPoint(5, 5), QPoint(100, 100), QPoint(200, 60)}) {
        EXPECT_EQ(copied.pixel(at), shown.pixel(at)) << at.x();
    }

    // A smaller picture is scaled to the recorded area.
    QImage red(64, 40, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    QGuiApplication::clipboard()->setImage(red);
    Settle(200);
    GoTo(window, 4);
    Press({kAlt, 'v'});
    ASSERT_TRUE(Until([&] { return p.FrameAt(4)->m_pPicture.has_value(); }));
    EXPECT_EQ(window.Preview()->Picture().pixel(300, 190) & 0xFFFFFF, 0xDC0000u);
    EXPECT_FALSE(p.FrameAt(3)->m_pPicture.has_value());

    // Nothing to paste: a message, no change.
    QGuiApplication::clipboard()->setText("words");
    Settle(200);
    GoTo(window, 5);
    Press({kAlt, 'v'});
    EXPECT_TRUE(Until([&] {
        return m_prompter.Transcript().find("no picture") != std::string::npos;
    })) << m_prompter.Transcript();
    EXPECT_FALSE(p.FrameAt(5)->m_pPicture.has_value());
    m_prompter.QueueAnswer(EMsgAnswer::No);
    window.close();
}

TEST_F(EditorAidsTestWindow, OpeningAnotherProjectAsksForAFreshProgram) {
    auto pWindow = Open();
    CMainWindow& window = *pWindow;
    EXPECT_FALSE(window.OpenProject(m_dir.File("not there.lumo")));
    EXPECT_NE(m_prompter.Transcript().find("Unable to open Quillo"), std::string::npos);
    EXPECT_FALSE(window.RestartRequest().has_value());
    EXPECT_TRUE(window.isVisible());

    const std::string other = m_dir.File("other #2.lumo");
    ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), other, {20, 20}));
    window.OpenProject(other);
    ASSERT_TRUE(Until([&] { return !window.isVisible(); }));
    ASSERT_TRUE(window.RestartRequest().has_value());
    EXPECT_EQ(*window.RestartRequest(), std::vector<std::string>{other});
}

}  // namespace
