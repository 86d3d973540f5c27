// The desktop program's narration against a private sound server and X server: the "Sound
// recording settings..." dialog lists the server's recording devices and its level meter follows
// the chosen one; "Record Sound" records the shown frame's sound as one undoable edit; a
// screen recording with sound gives its narration to the first frame; a narration thrown away
// leaves no temporary file behind; the analysis of a stored sound shows its progress; and the
// sound monitor shows the narration's level while the screen records.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/EditorController.h"
#include "app/MainWindow.h"
#include "app/NarrationController.h"
#include "app/RecordingController.h"
#include "app/SoundLevelMeter.h"
#include "app/SoundMonitor.h"
#include "app/Startup.h"
#include "platform/ScriptedPrompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "sound/SoundFile.h"
#include "sound/WavFile.h"
#include "tests/app/TestStartup.h"
#include "tests/app/WindowTestProject.h"
#include "tests/app/WindowTestWaits.h"
#include "tests/support/PulseTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDrawer.h"
#include "tests/support/TestKeyboard.h"
#include "tests/support/XvfbServer.h"

namespace fs = std::filesystem;

namespace {

using namespace keysym;

// The names of the server's recording devices, as `pactl` lists them.
std::vector<std::string> ServerSources() {
    std::vector<std::string> names;
    std::FILE* pOut = ::popen("pactl list short sources 2>/dev/null", "r");
    if (pOut == nullptr) {
        return names;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pOut) != nullptr) {
        // "index<TAB>name<TAB>driver<TAB>format<TAB>state"
        std::string text(line);
        const size_t a = text.find('\t');
        const size_t b = a == std::string::npos ? a : text.find('\t', a + 1);
        if (b != std::string::npos) {
            names.push_back(text.substr(a + 1, b - a - 1));
        }
    }
    ::pclose(pOut);
    return names;
}

// The narration's temporary files left in `dir`.
std::vector<std::string> TempNarrations(const std::string& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("WAV") && name.ends_with(".tmp")) {
            found.push_back(name);
        }
    }
    return found;
}

class NarrationTestWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Running()) << m_server.Error();
        ASSERT_TRUE(m_sound.IsRunning()) << "the private sound server did not start";
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quillo_tests_narration_window";
        static char* argv[] = {name, nullptr};
        static QApplication* pApp = new QApplication(argc, argv);
        (void)pApp;
        QApplication::setQuitOnLastWindowClosed(false);
        m_pStartup = StartProgramWithoutHints(m_dir, {});
        m_pStartup->Settings().m_state.m_nCaptureMode =
            static_cast<int32_t>(ECaptureMode::FullScreen);
        m_hooks.askStop = [this] { return m_stopAnswer; };
        // Made after the sound server: the window connects to the server PULSE_SERVER names.
        m_pWindow = std::make_unique<CMainWindow>(m_pStartup->Settings(), m_pStartup->CommandLine(),
                                                  m_prompter, m_hooks);
        m_pWindow->StartUp();
        m_pWindow->show();
    }

    void TearDown() override {
        if (m_pWindow) {
            m_pWindow->close();
        }
        m_pWindow.reset();
    }

    CMainWindow& Window() { return *m_pWindow; }
    CNarrationRecorder& Narration() { return m_pWindow->Recording().Narration(); }
    std::string TempDir() const { return m_dir.File("tmp"); }

    QAction* Action(const char* name) {
        QAction* pAction = m_pWindow->findChild<QAction*>(name);
        EXPECT_NE(pAction, nullptr) << name;
        return pAction;
    }

    // Opens a small project of four frames in the editor.
    void OpenProject(const std::string& fileName) {
        ASSERT_TRUE(MakeTestProject(m_dir.Path().string(), fileName, {100, 100, 100, 100}));
        ASSERT_TRUE(Window().OpenProject(fileName)) << m_prompter.Transcript();
    }

    // Records a frame's sound for `ms` of tone with "Record Sound", then stops it; the save
    // dialog is answered with `target` (nothing: cancelled).
    void RecordFrameSound(uint32_t nFrame, int ms, std::optional<std::string> target) {
        Window().ShowFrame(nFrame);
        QAction* pRecord = Action("recordSoundAction");
        ASSERT_NE(pRecord, nullptr);
        pRecord->trigger();
        ASSERT_TRUE(Window().Recording().NarrationCommands().RecordingFrameSound())
            << m_prompter.Transcript();
        {
            CToneFeeder tone(m_sound.InputFifo(), ms);
            Settle(ms + 100);
        }
        m_prompter.QueueFileName(std::move(target));
        pRecord->trigger();
        ASSERT_FALSE(Window().Recording().NarrationCommands().RecordingFrameSound());
    }

    CXvfbServer m_server{{320, 240, true}};
    CPulseTestServer m_sound;
    CTempDir m_dir;
    CTestKeyboard m_keyboard{m_server.Display()};
    CScriptedPrompter m_prompter;
    SMainWindowHooks m_hooks;
    EStopAnswer m_stopAnswer = EStopAnswer::StopAndSave;
    std::unique_ptr<CStartup> m_pStartup;
    std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(NarrationTestWindow, SettingsDialogListsTheServersDevicesAndMetersTheChosenOne) {
    const std::vector<std::string> sources = ServerSources();
    ASSERT_FALSE(sources.empty());
    bool bChecked = false;
    // The dialog is modal: it is examined from inside its own event loop.
    QTimer::singleShot(0, [&] {
        auto* pDialog = Window().findChild<QDialog*>("soundRecordingSettings");
        ASSERT_NE(pDialog, nullptr);
        auto* pDevice = pDialog->findChild<QComboBox*>("device");
        auto* pInput = pDialog->findChild<QComboBox*>("input");
        auto* pTest = pDialog->findChild<QPushButton*>("test");
        auto* pMeter = pDialog->findChild<CSoundLevelMeter*>("soundLevelMeter");
        ASSERT_TRUE(pDevice && pInput && pTest && pMeter);
        const auto done = qScopeGuard([&] { pDialog->reject(); });

        // "Default", then one entry per recording device of the server.
        ASSERT_EQ(pDevice->count(), static_cast<int>(sources.size()) + 1);
        EXPECT_EQ(pDevice->itemText(0).toStdString(), kDefaultRecordingDevice);
        EXPECT_TRUE(pDevice->isEnabled());
        int nPipe = -1;
        int nMonitor = -1;
        for (int i = 1; i < pDevice->count(); ++i) {
            const std::string id = Narration().DeviceId(i);
            EXPECT_NE(std::find(sources.begin(), sources.end(), id), sources.end()) << id;
            EXPECT_FALSE(pDevice->itemText(i).isEmpty());
            nPipe = id == CPulseTestServer::kInput ? i : nPipe;
            nMonitor = id == CPulseTestServer::kOutputMonitor ? i : nMonitor;
        }
        ASSERT_GT(nPipe, 0);
        ASSERT_GT(nMonitor, 0);

        // The meter reads the chosen device only: the silent monitor of the output stays at
        // zero while the tone plays into the pipe source, which then moves it.
        CToneFeeder tone(m_sound.InputFifo(), 4000);
        pDevice->setCurrentIndex(nMonitor);
        // These devices have no inputs to choose from.
        EXPECT_EQ(pInput->count(), 0);
        EXPECT_FALSE(pInput->isEnabled());
        pTest->setChecked(true);
        Settle(800);
        EXPECT_EQ(pMeter->Level(), 0);
        pDevice->setCurrentIndex(nPipe);
        EXPECT_FALSE(pTest->isChecked());
        pTest->setChecked(true);
        // A tone of amplitude 8000 peaks at about 62 of 255.
        EXPECT_TRUE(Until([&] { return pMeter->Level() > 40; }, 3000)) << pMeter->Level();
        EXPECT_LT(pMeter->Level(), 90);
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            pDialog->grab().save(QString("%1/sound-recording-settings.png").arg(dir));
        }
        pTest->setChecked(false);
        EXPECT_TRUE(Until([&] { return pMeter->Level() == 0; }, 1000));
        bChecked = true;
    });
    Action("soundRecordingSettingsAction")->trigger();
    EXPECT_TRUE(bChecked);
}

TEST_F(NarrationTestWindow, RecordSoundGivesTheStartingFrameItsSoundAsOneEdit) {
    const std::string project = m_dir.File("narrated #1.lumo");
    OpenProject(project);
    QAction* pRecord = Action("recordSoundAction");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_FALSE(Window().Modified());
    const int nUndo = Window().Editor().History().index();

    Window().ShowFrame(1);
    pRecord->trigger();
    ASSERT_TRUE(Window().Recording().NarrationCommands().RecordingFrameSound())
        << m_prompter.Transcript();
    // While it records: the command reads "Stop Rec.", the other menus are off, a meter shows.
    EXPECT_EQ(pRecord->text().toStdString(), "Stop Rec.");
    QPointer<CSoundLevelMeter> pMeter =
        Window().statusBar()->findChild<CSoundLevelMeter*>("soundLevelMeter");
    ASSERT_NE(pMeter, nullptr);
    int nMenusOn = 0;
    for (QAction* pMenu : Window().menuBar()->actions()) {
        nMenusOn += pMenu->isEnabled() ? 1 : 0;
    }
    EXPECT_EQ(nMenusOn, 1);
    // Nothing else of the Sound menu plays or changes a sound meanwhile.
    for (const char* name : {"playSoundAction", "soundVolumeAction", "recordSettingsAction"}) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }
    {
        CToneFeeder tone(m_sound.InputFifo(), 1500);
        EXPECT_TRUE(Until([&] { return pMeter->Level() > 40; }, 3000));
        // The preview moving on does not move the sound to another frame.
        Window().ShowFrame(3);
        Settle(1600);
    }
    const std::string wav = m_dir.File("narrated #1_frame2.wav");
    m_prompter.QueueFileName(wav);
    pRecord->trigger();
    EXPECT_EQ(pRecord->text().toStdString(), "Record Soun&d");
    EXPECT_TRUE(Action("playSoundAction")->isEnabled());
    // The meter leaves the status bar (it is deleted once the event loop gets to it).
    EXPECT_TRUE(pMeter.isNull() || !pMeter->isVisible());

    CDemoProject& p = Window().Project();
    const CFrameInfo* pFrame = p.FrameAt(1);
    ASSERT_TRUE(pFrame->HasSound()) << m_prompter.Transcript();
    EXPECT_EQ(*pFrame->m_pszSound, wav);
    EXPECT_EQ(pFrame->m_bSingleFrameSound, 1);
    EXPECT_EQ(pFrame->m_nSoundParamA, 256);
    EXPECT_FALSE(p.FrameAt(3)->HasSound());
    const int64_t nMs = SoundFileDurationMs(wav);
    EXPECT_GT(nMs, 1000);
    EXPECT_LT(nMs, 2600);
    const auto info = ReadWavInfoFromFile(wav);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format.nSamplesPerSec, 11025u);
    EXPECT_TRUE(fs::exists(m_dir.File("narrated #1_frame2_denoise.dat")));
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
    EXPECT_TRUE(Window().Modified());

    // One undo step takes it off again, and redo gives it back.
    QUndoStack& history = Window().Editor().History();
    EXPECT_EQ(history.index(), nUndo + 1);
    history.undo();
    EXPECT_FALSE(p.FrameAt(1)->HasSound());
    history.redo();
    ASSERT_TRUE(p.FrameAt(1)->HasSound());
    EXPECT_EQ(*p.FrameAt(1)->m_pszSound, wav);
}

// Without "Single frame" the narration is recorded over the preview: it starts with the
// preview's first frame, nothing else is locked meanwhile, and the sound becomes the starting
// frame's sound laid over the frames the preview showed while it was spoken.
TEST_F(NarrationTestWindow, RecordSoundWithoutSingleFrameFollowsThePreview) {
    OpenProject(m_dir.File("followed #2.lumo"));
    QAction* pRecord = Action("recordSoundAction");
    ASSERT_NE(pRecord, nullptr);
    Window().ShowFrame(1);
    auto* pSingle = Window().findChild<QCheckBox*>("singleFrameSound");
    ASSERT_NE(pSingle, nullptr);
    // The choice is the user's while the frame has no sound.
    ASSERT_TRUE(pSingle->isChecked());
    ASSERT_TRUE(pSingle->isEnabled());
    pSingle->click();
    ASSERT_FALSE(pSingle->isChecked());
    const int nUndo = Window().Editor().History().index();

    pRecord->trigger();
    ASSERT_TRUE(Window().Recording().NarrationCommands().RecordingFrameSound())
        << m_prompter.Transcript();
    EXPECT_TRUE(Window().Playing());
    EXPECT_EQ(Window().ShownFrame(), 1u);
    EXPECT_TRUE(Narration().Running());
    EXPECT_EQ(pRecord->text().toStdString(), "Stop Rec.");
    for (QAction* pMenu : Window().menuBar()->actions()) {
        EXPECT_TRUE(pMenu->isEnabled()) << pMenu->text().toStdString();
    }
    uint32_t nShownAtStop = 0;
    {
        CToneFeeder tone(m_sound.InputFifo(), 2800);
        // Frames last a second each: half-way through the third frame of the preview.
        Settle(2500);
        nShownAtStop = Window().ShownFrame();
        m_prompter.QueueFileName(m_dir.File("followed #2_frame2.wav"));
        pRecord->trigger();
    }
    ASSERT_FALSE(Window().Recording().NarrationCommands().RecordingFrameSound());
    EXPECT_FALSE(Window().Playing());
    EXPECT_EQ(nShownAtStop, 3u);

    CDemoProject& p = Window().Project();
    CFrameInfo* pOwner = p.FrameAt(1);
    ASSERT_TRUE(pOwner->HasSound()) << m_prompter.Transcript();
    EXPECT_EQ(pOwner->m_bSingleFrameSound, 0);
    EXPECT_EQ(pOwner->m_bSyncSound, 1);
    const int64_t nMs = SoundFileDurationMs(*pOwner->m_pszSound);
    EXPECT_NEAR(static_cast<double>(nMs), 2500.0, 400.0);
    // The sound runs over the frames the preview showed while it was recorded, and no further.
    const auto followers = [&] {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < p.FrameCount(); ++i) {
            if (p.FrameAt(i)->m_pSyncOwner == pOwner && i != 1) {
                found.push_back(i);
            }
        }
        return found;
    };
    EXPECT_EQ(followers(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(p.FrameAt(3)->m_nSyncOffset, 200);
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
    EXPECT_TRUE(Window().Modified());

    // One step of the history takes the sound and its links off the frames, and redo brings both.
    QUndoStack& history = Window().Editor().History();
    EXPECT_EQ(history.index(), nUndo + 1);
    history.undo();
    EXPECT_FALSE(pOwner->HasSound());
    EXPECT_TRUE(followers().empty());
    history.redo();
    EXPECT_TRUE(pOwner->HasSound());
    EXPECT_EQ(followers(), (std::vector<uint32_t>{2, 3}));
}

TEST_F(NarrationTestWindow, ScreenRecordingWithSoundGivesTheFirstFrameItsNarration) {
    m_pStartup->Settings().m_state.m_bRecordSound = 1;
    const std::string saved = m_dir.File("screen #1.lumo");
    m_prompter.QueueFileName(saved);
    CRecordingController& recording = Window().Recording();
    CTestDrawer drawer(m_server.Display());
    ASSERT_TRUE(drawer.Ok());
    drawer.Fill(0, 0, 320, 240, 0x3060A0);
    drawer.Sync();
    m_keyboard.Press({kPause});
    ASSERT_TRUE(Until([&] { return recording.Narration().Running(); })) << m_prompter.Transcript();
    {
        CToneFeeder tone(m_sound.InputFifo(), 2500);
        Settle(1000);
        drawer.Fill(40, 40, 60, 40, 0xE02020);
        drawer.Sync();
        Settle(1600);
        // "Display sound monitor when recording" is off.
        EXPECT_EQ(recording.SoundMonitor(), nullptr);
    }
    m_keyboard.Press({kControl, kDelete});
    ASSERT_TRUE(Until([&] { return Window().HasProject(); }, 15000)) << m_prompter.Transcript();

    const std::string wav = m_dir.File("screen #1_frame1.wav");
    const int64_t nMs = SoundFileDurationMs(wav);
    EXPECT_GT(nMs, 2000);
    EXPECT_LT(nMs, 4500);
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
    EXPECT_FALSE(Window().Modified());
    // The editor shows, and the file holds, the narration as the first frame's sound, played
    // over the frames that follow it.
    CDemoProject stored;
    CScriptedPrompter readPrompter;
    CProjectFile file(stored, readPrompter, {.bReadOnly = true});
    ASSERT_TRUE(file.Open(saved)) << readPrompter.Transcript();
    for (const CDemoProject* p : {&Window().Project(), &stored}) {
        SCOPED_TRACE(p == &stored ? "the saved file" : "the editor");
        ASSERT_GE(p->FrameCount(), 2u);
        const CFrameInfo* pFirst = p->FirstFrame();
        ASSERT_TRUE(pFirst->HasSound());
        EXPECT_EQ(fs::path(*pFirst->m_pszSound).filename(), "screen #1_frame1.wav");
        EXPECT_EQ(pFirst->m_nSoundParamA, 256);
        EXPECT_EQ(pFirst->m_bSingleFrameSound, 0);
        // The recording clock followed the narration: the frames last as long as it, within
        // the rounding of durations and a tick.
        int64_t nFramesMs = 0;
        for (const CFrameInfo* f = pFirst; f != nullptr; f = f->m_pNext) {
            nFramesMs += f->m_nDuration * 10;
        }
        EXPECT_NEAR(static_cast<double>(nFramesMs), static_cast<double>(nMs), 200.0);
    }
}

TEST_F(NarrationTestWindow, SoundMonitorShowsTheNarrationsLevelWhileTheScreenRecords) {
    m_pStartup->Settings().m_state.m_bRecordSound = 1;
    SNarrationSettings settings = Narration().Settings();
    settings.bShowMonitor = true;
    Narration().SetSettings(settings);
    m_prompter.QueueFileName(m_dir.File("monitored.lumo"));
    CRecordingController& recording = Window().Recording();
    m_keyboard.Press({kPause});
    ASSERT_TRUE(Until([&] { return recording.SoundMonitor() != nullptr; }))
        << m_prompter.Transcript();
    CSoundMonitor* pMonitor = recording.SoundMonitor();
    // A window of its own, seen while the main window is out of the way.
    EXPECT_TRUE(pMonitor->isWindow());
    EXPECT_TRUE(pMonitor->isVisible());
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(pMonitor->Level(), 0);
    {
        CToneFeeder tone(m_sound.InputFifo(), 1500);
        EXPECT_TRUE(Until([&] { return pMonitor->Level() > 40; }, 3000)) << pMonitor->Level();
        if (const char* dir = std::getenv("QUILLO_SCREENSHOT_DIR")) {
            pMonitor->grab().save(QString("%1/sound-monitor.png").arg(dir));
        }
        Settle(1600);
    }
    m_keyboard.Press({kControl, kDelete});
    ASSERT_TRUE(Until([&] { return Window().HasProject(); }, 15000)) << m_prompter.Transcript();
    EXPECT_EQ(recording.SoundMonitor(), nullptr);
    EXPECT_TRUE(Window().Project().FirstFrame()->HasSound());
}

TEST_F(NarrationTestWindow, AFrameSoundNotSavedLeavesNoTemporaryFile) {
    OpenProject(m_dir.File("cancelled.lumo"));
    RecordFrameSound(1, 800, std::nullopt);
    EXPECT_FALSE(Window().Project().FrameAt(1)->HasSound());
    EXPECT_FALSE(Window().Modified());
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
    // The next recording is stored as usual.
    const std::string wav = m_dir.File("second.wav");
    RecordFrameSound(1, 800, wav);
    EXPECT_TRUE(Window().Project().FrameAt(1)->HasSound());
    EXPECT_GT(SoundFileDurationMs(wav), 400);
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
    // Nor does one still recording when the program goes.
    Action("recordSoundAction")->trigger();
    ASSERT_TRUE(Window().Recording().NarrationCommands().RecordingFrameSound());
    EXPECT_FALSE(TempNarrations(TempDir()).empty());
    m_pWindow.reset();
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
}

TEST_F(NarrationTestWindow, AScreenRecordingThrownAwayTakesItsNarrationWithIt) {
    m_pStartup->Settings().m_state.m_bRecordSound = 1;
    m_stopAnswer = EStopAnswer::Exit;
    // "Save before exit?" No: the recording is thrown away and the program closes.
    m_prompter.QueueAnswer(EMsgAnswer::No);
    CRecordingController& recording = Window().Recording();
    m_keyboard.Press({kPause});
    ASSERT_TRUE(Until([&] { return recording.Narration().Running(); })) << m_prompter.Transcript();
    ASSERT_FALSE(TempNarrations(TempDir()).empty());
    {
        CToneFeeder tone(m_sound.InputFifo(), 800);
        Settle(900);
    }
    m_keyboard.Press({kControl, kDelete});
    ASSERT_TRUE(Until(
        [&] { return recording.Recorder().Started() && !recording.Recorder().Running(); }, 10000))
        << m_prompter.Transcript();
    EXPECT_FALSE(recording.Narration().Recording());
    EXPECT_TRUE(TempNarrations(TempDir()).empty());
}

// Storing a recorded sound shows "Analyzing sound file" while it is cleaned; its Cancel keeps the
// sound without the cleaning, and without noise removal or normalisation no window shows.
TEST_F(NarrationTestWindow, AnalysisShowsItsProgressAndCanBeCancelled) {
    struct SCase {
        const char* name;
        bool bRemoveNoise;
        bool bNormalize;
        bool bCancel;
        bool bWindow;
        bool bCleaned;
    };
    const SCase cases[] = {
        {"cleaned", true, true, false, true, true},
        {"cancelled", true, true, true, true, false},
        {"neither option", false, false, false, false, false},
    };
    OpenProject(m_dir.File("analysed.lumo"));
    uint32_t nFrame = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SNarrationSettings settings = Narration().Settings();
        settings.bRemoveNoise = c.bRemoveNoise;
        settings.bNormalize = c.bNormalize;
        Narration().SetSettings(settings);
        bool bSeen = false;
        std::string title;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* pDialog = Window().findChild<QProgressDialog*>("soundAnalysisProgress");
            if (pDialog == nullptr || !pDialog->isVisible()) {
                return;
            }
            bSeen = true;
            title = pDialog->windowTitle().toStdString();
            if (c.bCancel) {
                pDialog->cancel();
            }
        });
        watch.start(0);
        const std::string wav = m_dir.File(std::string(c.name) + ".wav");
        RecordFrameSound(nFrame, 1200, wav);
        watch.stop();
        EXPECT_EQ(bSeen, c.bWindow);
        if (c.bWindow) {
            EXPECT_EQ(title, "Analyzing sound file");
        }
        const CFrameInfo* pFrame = Window().Project().FrameAt(nFrame);
        ASSERT_TRUE(pFrame->HasSound());
        EXPECT_EQ(*pFrame->m_pszSound, wav);
        EXPECT_GT(SoundFileDurationMs(wav), 800);
        EXPECT_EQ(fs::exists(m_dir.File(std::string(c.name) + "_denoise.wav")), c.bCleaned);
        EXPECT_EQ(pFrame->m_nSoundParamB > 0, c.bCleaned) << pFrame->m_nSoundParamB;
        EXPECT_TRUE(TempNarrations(TempDir()).empty());
        ++nFrame;
    }
}

}  // namespace
