// Authoring in the editor on a private X server with a window manager, driven only by synthetic
// keyboard and mouse input: a bubble typed, dragged and styled, a hotspot that waits for a click
// and goes to a frame, a chapter heading and a deleted frame, saved and read back by
// `quillo info --json`; the last edits undone and redone; the reopened project shows the same
// picture as `quillo frame --overlays`. Then the handles of the overlay being edited, the
// preview's playback, the frame's sound in the side panel and the spell check of a bubble.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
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
#include "app/Startup.h"
#include "editor/BubbleTextPanel.h"
#include "editor/SoundPanel.h"
#include "editor/spell/SpellChecker.h"
#include "platform/ScriptedPrompter.h"
#include "project/model/DemoProject.h"
#include "sound/WavFile.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestInput.h"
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

class EditorTestWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(m_manager.Running());
        ASSERT_TRUE(m_keyboard.Ok());
        ASSERT_TRUE(m_mouse.Ok());
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        static int argc = 1;
        static char name[] = "quillo_tests_editor_window";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "xcb");
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
    }

    std::unique_ptr<CStartup> Start(std::vector<std::string> args) {
        auto startup = StartProgramWithoutHints(m_dir, std::move(args));
        startup->Settings().m_state.m_rcMainWindow = {40, 40, 940, 700};
        return startup;
    }

    void Press(std::initializer_list<xcb_keysym_t> keys) { PressAndSettle(m_keyboard, keys); }
    void Type(const std::string& text) { TypeAndSettle(m_keyboard, text); }
    void ClickAt(const QPoint& global) { ClickAndSettle(m_mouse, global); }
    void Click(QWidget* pWidget) {
        ASSERT_NE(pWidget, nullptr);
        ClickAt(pWidget->mapToGlobal(pWidget->rect().center()));
    }
    // The screen point of a point of the shown picture.
    static QPoint OnPicture(CMainWindow& window, QPoint at) {
        CFramePreview* pPreview = window.Preview();
        const QRect r = pPreview->PictureRect();
        const QSize size = pPreview->Picture().size();
        return pPreview->mapToGlobal(
            QPoint(r.x() + (at.x() * r.width() + r.width() / 2) / size.width(),
                   r.y() + (at.y() * r.height() + r.height() / 2) / size.height()));
    }
    void Drag(const QPoint& from, const QPoint& to) {
        m_mouse.MoveTo(from.x(), from.y());
        m_mouse.Button(1, true);
        m_mouse.Sync();
        Settle(60);
        for (int i = 1; i <= 5; ++i) {
            m_mouse.MoveTo(from.x() + (to.x() - from.x()) * i / 5,
                           from.y() + (to.y() - from.y()) * i / 5);
            m_mouse.Sync();
            Settle(40);
        }
        m_mouse.Button(1, false);
        m_mouse.Sync();
        Settle();
    }
    // Focuses the preview with a click on a corner of the picture, away from the overlays.
    void FocusPreview(CMainWindow& window) { ClickAt(OnPicture(window, {4, 4})); }

    void Shoot(QWidget& widget, const char* name) {
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            widget.grab().save(QString("%1/%2.png").arg(dir, name));
        }
    }

    std::string Info(const std::string& file) {
        const std::string out = m_dir.File("info.json");
        const pid_t pid = SpawnProgramTo({QUILLO_BIN, "info", "--json", file}, {}, out);
        EXPECT_EQ(WaitForExit(pid, 60), 0);
        return ReadAll(out);
    }

    CXvfbServer m_server{{1024, 768, true}};
    CWindowManager m_manager{m_server.Display()};
    CTempDir m_dir;
    CTestKeyboard m_keyboard{m_server.Display()};
    CXTestInput m_mouse{m_server.Display()};
};

TEST_F(EditorTestWindow, AuthoredOverlaysAreSavedUndoneAndShownAgain) {
    const std::string project = m_dir.File("my demo #1.lumo");
    const std::vector<int> durations = {50, 20, 20, 20, 50};
    ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), project, durations));
    auto pStartup = Start({project});
    CScriptedPrompter prompter;
    auto pWindow =
        std::make_unique<CMainWindow>(pStartup->Settings(), pStartup->CommandLine(), prompter);
    CMainWindow& window = *pWindow;
    window.StartUp();
    window.show();
    ASSERT_TRUE(Until([&] { return window.HasProject() && window.isActiveWindow(); }))
        << prompter.Transcript();
    Settle(300);
    EXPECT_EQ(window.windowTitle(), "my demo #1.lumo[*] - Quillo");
    EXPECT_FALSE(window.isWindowModified());
    CDemoProject& p = window.Project();
    CEditorController& editor = window.Editor();

    // Frame 2: a bubble typed into the text box.
    FocusPreview(window);
    Press({kRight});
    ASSERT_EQ(window.ShownFrame(), 1u);
    Click(editor.TextPanel());
    Type("Hello");
    CFrameInfo& frame2 = *p.FrameAt(1);
    ASSERT_TRUE(Until([&] { return frame2.HasTalkBubble(); }));
    EXPECT_EQ(frame2.m_pText, u"Hello");
    EXPECT_TRUE(window.isWindowModified());
    // The text box's keys stay with the text: the arrows move the cursor, not the frame.
    Press({kLeft});
    EXPECT_EQ(window.ShownFrame(), 1u);

    // Dragged by 40 x 30 picture pixels.
    const int32_t x0 = frame2.m_nBubbleX;
    const int32_t y0 = frame2.m_nBubbleY;
    Drag(OnPicture(window, {x0, y0}), OnPicture(window, {x0 + 40, y0 + 30}));
    EXPECT_NEAR(frame2.m_nBubbleX, x0 + 40, 2);
    EXPECT_NEAR(frame2.m_nBubbleY, y0 + 30, 2);

    // Its style: "Square Bubble" with a shadow.
    Press({kAlt, 's'});
    ASSERT_TRUE(
        Until([&] { return editor.OpenDialog() != nullptr && editor.OpenDialog()->isVisible(); }));
    QWidget* pDialog = editor.OpenDialog();
    Settle(300);
    Shoot(*pDialog, "style-talk-bubble");
    Click(pDialog->findChild<QComboBox*>("bubbleStyle"));
    Press({kDown});
    Press({kReturn});
    Click(pDialog->findChild<QCheckBox*>("shadow"));
    Click(pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    ASSERT_TRUE(Until([&] { return editor.OpenDialog() == nullptr; }));
    EXPECT_EQ(frame2.m_nBubbleStyle, 1);
    EXPECT_EQ(frame2.m_bShadow, 1);

    // Frame 3: a hotspot that goes to frame 5 and waits for a click.
    FocusPreview(window);
    Press({kRight});
    ASSERT_EQ(window.ShownFrame(), 2u);
    CFrameInfo& frame3 = *p.FrameAt(2);
    Press({kAlt, 'h'});
    ASSERT_TRUE(frame3.HasHotspot());
    Press({kAlt, 's'});
    ASSERT_TRUE(
        Until([&] { return editor.OpenDialog() != nullptr && editor.OpenDialog()->isVisible(); }));
    pDialog = editor.OpenDialog();
    Settle(300);
    Shoot(*pDialog, "style-hotspot");
    Click(pDialog->findChild<QCheckBox*>("hotspotGoto"));
    Click(pDialog->findChild<QSpinBox*>("hotspotGotoFrame"));
    Press({kControl, 'a'});
    Type("5");
    Click(pDialog->findChild<QRadioButton*>("waitForClick"));
    if (auto* pTabs = pDialog->findChild<QTabWidget*>("styleTabs")) {
        pTabs->setCurrentIndex(2);
        Settle(200);
        Shoot(*pDialog, "style-frame-effects");
        pTabs->setCurrentIndex(1);
    }
    Click(pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    ASSERT_TRUE(Until([&] { return editor.OpenDialog() == nullptr; }));
    EXPECT_EQ(frame3.m_bHotspotGoto, 1);
    EXPECT_EQ(frame3.m_nHotspotGotoFrame, 5);
    EXPECT_TRUE(frame3.HotspotWaitsForClick());
    const SRect hotspot = frame3.m_rcHotspot;

    // Frame 1: a chapter heading.
    FocusPreview(window);
    Press({kHome});
    ASSERT_EQ(window.ShownFrame(), 0u);
    Press({kAlt, 'r'});
    ASSERT_TRUE(
        Until([&] { return editor.OpenDialog() != nullptr && editor.OpenDialog()->isVisible(); }));
    Settle(200);
    Type("Intro");
    Press({kReturn});
    ASSERT_TRUE(Until([&] { return editor.OpenDialog() == nullptr; }));
    EXPECT_EQ(p.FrameAt(0)->m_pChapter, u"Intro");

    // Frame 4 marked deleted with the Delete key; Page Down stops at the last frame.
    FocusPreview(window);
    Press({kRight});
    Press({kRight});
    Press({kRight});
    ASSERT_EQ(window.ShownFrame(), 3u);
    Press({kDelete});
    EXPECT_EQ(p.FrameAt(3)->m_bDeleted, 1);
    Press({kPageDown});
    EXPECT_EQ(window.ShownFrame(), 4u);
    Shoot(window, "editor-deleted-frame");

    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));

    // No key press changed a duration; the bubble's frame shows for the shortest reading time
    // (3 s) and the frame whose hotspot waits for a click stays until it is clicked.
    std::vector<int> shown = durations;
    shown[1] = 300;
    shown[2] = 0;
    for (uint32_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(p.FrameAt(i)->m_nDuration, shown[i]) << i;
    }

    // The saved file holds exactly the edits.
    const std::string info = Info(project);
    EXPECT_NE(info.find("\"kind\": \"chapter\", \"text\": \"Intro\""), std::string::npos) << info;
    EXPECT_NE(info.find("\"kind\": \"bubble\", \"text\": \"Hello\", \"style\": 1, \"x\": " +
                        std::to_string(frame2.m_nBubbleX) +
                        ", \"y\": " + std::to_string(frame2.m_nBubbleY) + ", \"shadow\": true"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("\"goTo\": 5, \"url\": false, \"waitsForClick\": true"), std::string::npos)
        << info;
    EXPECT_NE(info.find("\"number\": 4, \"duration\": 20"), std::string::npos);
    const auto frame4 = info.find("\"number\": 4,");
    const auto frame5 = info.find("\"number\": 5,");
    ASSERT_NE(frame5, std::string::npos);
    EXPECT_NE(info.substr(frame4, frame5 - frame4).find("\"deleted\""), std::string::npos);
    EXPECT_EQ(info.substr(frame5).find("\"deleted\""), std::string::npos);
    EXPECT_EQ(std::count(info.begin(), info.end(), '{') - 1, 5 + 3)
        << "five frames and three overlays: " << info;

    // Undo of the last three edits: the deletion, the chapter, the hotspot's settings.
    for (int i = 0; i < 3; ++i) {
        Press({kControl, kShift, 'z'});
    }
    EXPECT_EQ(p.FrameAt(3)->m_bDeleted, 0);
    EXPECT_FALSE(p.FrameAt(0)->HasChapter());
    EXPECT_TRUE(frame3.HasHotspot());
    EXPECT_EQ(frame3.m_bHotspotGoto, 0);
    EXPECT_EQ(frame2.m_nBubbleStyle, 1);
    EXPECT_TRUE(window.isWindowModified());
    for (int i = 0; i < 3; ++i) {
        Press({kControl, kShift, 'y'});
    }
    EXPECT_EQ(p.FrameAt(3)->m_bDeleted, 1);
    EXPECT_EQ(p.FrameAt(0)->m_pChapter, u"Intro");
    EXPECT_EQ(frame3.m_nHotspotGotoFrame, 5);
    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));

    // "&Close" from the File menu asks for a fresh program without a project.
    Press({kAlt, 'f'});
    Press({'c'});
    ASSERT_TRUE(Until([&] { return !window.isVisible(); }));
    ASSERT_TRUE(window.RestartRequest().has_value());
    EXPECT_TRUE(window.RestartRequest()->empty());
    pWindow.reset();

    // Reopened: the preview shows the bubble and the hotspot, pixel for pixel as the command
    // line draws them.
    auto pStartup2 = Start({project});
    CMainWindow reopened(pStartup2->Settings(), pStartup2->CommandLine(), prompter);
    reopened.StartUp();
    reopened.show();
    ASSERT_TRUE(Until([&] { return reopened.HasProject() && reopened.isActiveWindow(); }));
    for (uint32_t n : {2u, 3u}) {
        reopened.ShowFrame(n - 1);
        const QImage shown = reopened.Preview()->Picture();
        const std::string png = m_dir.File("frame" + std::to_string(n) + ".png");
        const pid_t pid =
            SpawnProgram({QUILLO_BIN, "frame", project, std::to_string(n), png, "--overlays"}, {});
        ASSERT_EQ(WaitForExit(pid, 60), 0);
        const QImage drawn(QString::fromStdString(png));
        ASSERT_EQ(shown.size(), drawn.size());
        int64_t nDiffering = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                nDiffering += (shown.pixel(x, y) & 0xFFFFFF) != (drawn.pixel(x, y) & 0xFFFFFF);
            }
        }
        EXPECT_EQ(nDiffering, 0) << "frame " << n;
    }
    // The hotspot's outline is drawn where it was put, over the recorded picture.
    reopened.ShowFrame(2);
    const QImage hotspotFrame = reopened.Preview()->Picture();
    const std::string raw = m_dir.File("raw3.png");
    ASSERT_EQ(WaitForExit(SpawnProgram({QUILLO_BIN, "frame", project, "3", raw}, {}), 60), 0);
    const QImage recorded(QString::fromStdString(raw));
    const QPoint edge(hotspot.left + 1, (hotspot.top + hotspot.bottom) / 2);
    EXPECT_NE(hotspotFrame.pixel(edge) & 0xFFFFFF, recorded.pixel(edge) & 0xFFFFFF);
    const QPoint inside((hotspot.left + hotspot.right) / 2, (hotspot.top + hotspot.bottom) / 2);
    EXPECT_EQ(hotspotFrame.pixel(inside) & 0xFFFFFF, recorded.pixel(inside) & 0xFFFFFF);

    // The editor with a bubble and a hotspot on one frame, for a look; not saved.
    reopened.ShowFrame(1);
    FocusPreview(reopened);
    Press({kAlt, 'h'});
    Settle(300);
    Shoot(reopened, "editor-bubble-hotspot");
    // "Hide Multiple Objects" leaves only the hotspot just added; pressed again, both show.
    const QImage both = reopened.Preview()->Picture();
    const std::string raw2 = m_dir.File("raw2.png");
    ASSERT_EQ(WaitForExit(SpawnProgram({QUILLO_BIN, "frame", project, "2", raw2}, {}), 60), 0);
    const QImage recorded2(QString::fromStdString(raw2));
    const CFrameInfo& shownFrame = *reopened.Project().FrameAt(1);
    const QPoint bubble(shownFrame.m_nBubbleX, shownFrame.m_nBubbleY);
    const QPoint hotspotEdge(shownFrame.m_rcHotspot.left + 1,
                             (shownFrame.m_rcHotspot.top + shownFrame.m_rcHotspot.bottom) / 2);
    ASSERT_NE(both.pixel(bubble), recorded2.pixel(bubble));
    Press({kAlt, 'm'});
    EXPECT_EQ(reopened.Preview()->Picture().pixel(bubble), recorded2.pixel(bubble));
    EXPECT_EQ(reopened.Preview()->Picture().pixel(hotspotEdge), both.pixel(hotspotEdge));
    Press({kAlt, 'm'});
    EXPECT_EQ(reopened.Preview()->Picture(), both);
    prompter.QueueAnswer(EMsgAnswer::No);
    reopened.close();
}

// The editor on the test project, with its window and prompter.
class EditorAuthoringWindow : public EditorTestWindow {
protected:
    void Open(const std::vector<int>& durations) {
        m_project = m_dir.File("authoring #2.lumo");
        ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), m_project, durations));
        m_pStartup = Start({m_project});
        m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                                  m_prompter);
        m_pWindow->StartUp();
        m_pWindow->show();
        ASSERT_TRUE(Until([&] { return m_pWindow->HasProject() && m_pWindow->isActiveWindow(); }))
            << m_prompter.Transcript();
        Settle(300);
    }
    void TearDown() override {
        if (m_pWindow) {
            m_prompter.QueueAnswer(EMsgAnswer::No);
            m_pWindow->close();
        }
    }
    // What the preview widget shows around a point of the picture.
    QImage AroundOnScreen(const QImage& grabbed, QPoint at) {
        const QPoint w = m_pWindow->Preview()->ToWidget(at.x(), at.y());
        return grabbed.copy(w.x() - 4, w.y() - 4, 9, 9);
    }

    std::string m_project;
    CScriptedPrompter m_prompter;
    std::unique_ptr<CStartup> m_pStartup;
    std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(EditorAuthoringWindow, TheOverlayBeingEditedShowsHandlesWhereTheMouseTakesHold) {
    Open({50, 20, 20, 20, 50});
    CMainWindow& window = *m_pWindow;
    CFramePreview& preview = *window.Preview();
    FocusPreview(window);
    Press({kRight});
    Click(window.Editor().TextPanel());
    Type("Hello");
    CFrameInfo& frame = *window.Project().FrameAt(1);
    ASSERT_TRUE(Until([&] { return frame.HasTalkBubble(); }));
    Settle(200);

    // The bubble: its outline and a handle in its middle, drawn over the picture, not into it.
    const SOverlayHandles bubble = preview.Handles();
    ASSERT_TRUE(bubble.outline.has_value());
    ASSERT_EQ(bubble.points.size(), 1u);
    const QPoint middle(bubble.points[0].x, bubble.points[0].y);
    const QPoint topLeft(bubble.outline->left, bubble.outline->top);
    const QImage picture = preview.Picture();
    const QImage selected = preview.grab().toImage();
    Shoot(window, "editor-handles-bubble");
    // A press beside every overlay selects nothing.
    FocusPreview(window);
    EXPECT_TRUE(preview.Handles().points.empty());
    EXPECT_FALSE(preview.Handles().outline.has_value());
    const QImage unselected = preview.grab().toImage();
    EXPECT_NE(AroundOnScreen(selected, middle), AroundOnScreen(unselected, middle));
    EXPECT_NE(AroundOnScreen(selected, topLeft), AroundOnScreen(unselected, topLeft));
    EXPECT_EQ(preview.Picture(), picture) << "the picture is what the movie shows either way";

    // The hotspot just added: a handle on each corner, and the corner handle sizes it.
    Press({kAlt, 'h'});
    ASSERT_TRUE(Until([&] { return frame.HasHotspot(); }));
    const SRect before = frame.m_rcHotspot;
    const QPoint corner(before.right, before.bottom);
    ASSERT_EQ(preview.Handles().points.size(), 4u);
    EXPECT_EQ(preview.Handles().points[3], (SBubblePoint{before.right, before.bottom}));
    const QImage hotspotSelected = preview.grab().toImage();
    Shoot(window, "editor-handles-hotspot");
    FocusPreview(window);
    EXPECT_TRUE(preview.Handles().points.empty()) << "a second press soon after the first counts";
    EXPECT_NE(AroundOnScreen(hotspotSelected, corner),
              AroundOnScreen(preview.grab().toImage(), corner));
    Drag(OnPicture(window, corner), OnPicture(window, corner + QPoint(30, 20)));
    EXPECT_NEAR(frame.m_rcHotspot.right, before.right + 30, 2);
    EXPECT_NEAR(frame.m_rcHotspot.bottom, before.bottom + 20, 2);
    EXPECT_EQ(frame.m_rcHotspot.left, before.left);
    ASSERT_EQ(preview.Handles().points.size(), 4u) << "the press selected the hotspot again";
    EXPECT_EQ(preview.Handles().points[3],
              (SBubblePoint{frame.m_rcHotspot.right, frame.m_rcHotspot.bottom}))
        << "the handles follow the drag";
}

TEST_F(EditorAuthoringWindow, PreviewPlaysToTheEndSkippingHiddenDeletedFramesAndStopsWhenAsked) {
    Open({60, 40, 40, 40, 60, 300});
    CMainWindow& window = *m_pWindow;
    CEditorController& editor = window.Editor();
    std::vector<int> shown;
    QObject::connect(window.FrameBar(), &QScrollBar::valueChanged,
                     [&shown](int value) { shown.push_back(value); });

    // Frame 3 marked deleted and deleted frames hidden.
    FocusPreview(window);
    Press({kRight});
    Press({kRight});
    Press({kDelete});
    ASSERT_EQ(window.Project().FrameAt(2)->m_bDeleted, 1);
    QAction* pHide = nullptr;
    for (QAction* pAction : window.findChildren<QAction*>()) {
        if (pAction->text() == "&Hide" && pAction->isCheckable()) {
            pHide = pAction;
        }
    }
    ASSERT_NE(pHide, nullptr);
    pHide->trigger();
    ASSERT_TRUE(editor.DeletedHidden());
    Press({kHome});
    ASSERT_EQ(window.ShownFrame(), 0u);

    // From frame 2 the preview plays to frame 5 and stops there, the last frame with its long
    // duration being shown after frame 5.
    Press({kRight});
    shown.clear();
    Press({kAlt, 'p'});
    ASSERT_TRUE(Until([&] { return window.Playing(); }));
    EXPECT_TRUE(window.Preview()->Handles().points.empty());
    ASSERT_TRUE(Until([&] { return window.ShownFrame() == 5u; }, 5000));
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5})) << "frame 3 is left out while hidden";
    EXPECT_TRUE(window.Playing()) << "the last frame is shown for its duration";
    ASSERT_TRUE(Until([&] { return !window.Playing(); }, 6000));
    EXPECT_EQ(window.ShownFrame(), 5u);
    EXPECT_EQ(window.findChild<QPushButton*>("playButton")->text(), "Play");

    // At the end it starts over; the second Alt+P stops it where it is.
    shown.clear();
    Press({kAlt, 'p'});
    ASSERT_TRUE(Until([&] { return window.Playing(); }));
    EXPECT_EQ(window.ShownFrame(), 0u);
    EXPECT_EQ(window.findChild<QPushButton*>("playButton")->text(), "Stop");
    Press({kAlt, 'p'});
    ASSERT_TRUE(Until([&] { return !window.Playing(); }));
    const uint32_t nStopped = window.ShownFrame();
    Settle(1200);
    EXPECT_EQ(window.ShownFrame(), nStopped) << "nothing moves after the stop";

    // An edit stops the preview and changes the frame it stopped at.
    Press({kAlt, 'p'});
    ASSERT_TRUE(Until([&] { return window.Playing(); }));
    Press({kAlt, 'h'});
    ASSERT_TRUE(Until([&] { return !window.Playing(); }));
    EXPECT_TRUE(window.ShownFrameRecord()->HasHotspot());
    const uint32_t nEdited = window.ShownFrame();
    Settle(800);
    EXPECT_EQ(window.ShownFrame(), nEdited);
}

TEST_F(EditorAuthoringWindow, ViewSoundShowsTheShownFramesSound) {
    // A second of silence at 11025 Hz beside the project.
    const std::string sound = m_dir.File("narration #1.wav");
    {
        const SWavFormat format = SWavFormat::Pcm(11025, 1, 16);
        const auto header = MakeWavHeader(format, 22050);
        std::ofstream out(sound, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        out << std::string(22050, '\0');
    }
    Open({50, 20, 20, 20, 50});
    CMainWindow& window = *m_pWindow;
    CEditorController& editor = window.Editor();
    CFrameInfo& frame = *window.Project().FrameAt(1);
    frame.m_pszSound = sound;
    frame.m_nSoundVolume = 8192;
    frame.m_bPlaySound = 1;
    frame.m_bAutoGain = 1;
    FocusPreview(window);
    Press({kRight});

    Press({kAlt, 't'});
    ASSERT_TRUE(Until([&] { return editor.SoundShown(); }));
    CSoundPanel* pPanel = editor.SoundPanel();
    ASSERT_TRUE(pPanel->isVisible());
    EXPECT_FALSE(editor.TextPanel()->isVisible());
    auto text = [pPanel](const char* name) { return pPanel->findChild<QLabel*>(name)->text(); };
    auto on = [pPanel](const char* name) {
        return pPanel->findChild<QCheckBox*>(name)->isChecked();
    };
    EXPECT_EQ(text("soundFile"), "narration #1.wav");
    EXPECT_EQ(text("soundStart"), "0.50 s");
    EXPECT_EQ(text("soundLength"), "1.00 s");
    EXPECT_EQ(text("soundVolume"), "25 % (slider 90)");
    EXPECT_TRUE(on("playSound"));
    EXPECT_TRUE(on("autoGain"));
    EXPECT_FALSE(on("singleFrameSound"));
    Shoot(window, "editor-sound-panel");
    // Clicking a switch changes nothing: the panel only shows.
    Click(pPanel->findChild<QCheckBox*>("playSound"));
    EXPECT_EQ(frame.m_bPlaySound, 1);
    EXPECT_FALSE(window.isWindowModified());

    // The panel follows the shown frame; a frame without a sound says so.
    FocusPreview(window);
    Press({kRight});
    EXPECT_TRUE(Until([&] { return text("soundFile") == "No sound"; }));
    EXPECT_FALSE(on("playSound"));

    // The entry names the other panel; pressed again, the text is back.
    QAction* pView = nullptr;
    for (QAction* pAction : window.findChildren<QAction*>()) {
        if (pAction->shortcut() == QKeySequence("Alt+T")) {
            pView = pAction;
        }
    }
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->text(), "&View Text");
    Press({kAlt, 't'});
    EXPECT_TRUE(Until([&] { return !editor.SoundShown(); }));
    EXPECT_TRUE(editor.TextPanel()->isVisible());
    EXPECT_EQ(pView->text(), "&View Sound");
}

TEST_F(EditorAuthoringWindow, SpellCheckReplacesAWordWithASuggestionAsOneEdit) {
    Open({50, 20, 20, 20, 50});
    CMainWindow& window = *m_pWindow;
    CEditorController& editor = window.Editor();
    FocusPreview(window);
    Press({kRight});
    Click(editor.TextPanel());
    Type("We recieve it");
    CFrameInfo& frame = *window.Project().FrameAt(1);
    ASSERT_TRUE(Until([&] { return frame.m_pText == u"We recieve it"; }));

    Press({0xffc4});  // F7
    ASSERT_TRUE(Until([&] {
        return editor.OpenDialog() != nullptr && editor.OpenDialog()->isVisible();
    })) << m_prompter.Transcript();
    QWidget* pDialog = editor.OpenDialog();
    Settle(300);
    Shoot(*pDialog, "spell-check");
    auto* pSuggestions = pDialog->findChild<QListWidget*>("suggestions");
    ASSERT_NE(pSuggestions, nullptr);
    const auto items = pSuggestions->findItems("receive", Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << "the dictionary suggests the word";
    pSuggestions->scrollToItem(items.front());
    const QRect itemRect = pSuggestions->visualItemRect(items.front());
    ClickAt(pSuggestions->viewport()->mapToGlobal(itemRect.center()));
    EXPECT_EQ(pDialog->findChild<QLineEdit*>("changeTo")->text(), "receive");
    Click(pDialog->findChild<QPushButton*>("change"));
    ASSERT_TRUE(Until([&] { return editor.OpenDialog() == nullptr; }));
    EXPECT_EQ(frame.m_pText, u"We receive it");
    EXPECT_EQ(editor.TextPanel()->toPlainText(), "We receive it");
    // The last word done, the user is told that the check is complete.
    EXPECT_NE(m_prompter.Transcript().find(CSpellChecker::kComplete), std::string::npos)
        << m_prompter.Transcript();

    // One step of the history: undone, the typed text is back; redone, the replacement.
    FocusPreview(window);
    Press({kControl, kShift, 'z'});
    EXPECT_EQ(frame.m_pText, u"We recieve it");
    Press({kControl, kShift, 'y'});
    EXPECT_EQ(frame.m_pText, u"We receive it");

    // Nothing left to correct.
    Press({0xffc4});
    EXPECT_NE(m_prompter.Transcript().find("No spelling errors found."), std::string::npos)
        << m_prompter.Transcript();
    EXPECT_EQ(editor.OpenDialog(), nullptr);

    Press({kControl, 's'});
    ASSERT_TRUE(Until([&] { return !window.isWindowModified(); }));
    EXPECT_NE(Info(m_project).find("\"text\": \"We receive it\""), std::string::npos);
}

}  // namespace
