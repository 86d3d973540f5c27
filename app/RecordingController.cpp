// The recording flow of the main window: "Start Recording", the capture timer, the window out
// of the way while recording, the stop dialog, the saved recording opened in the editor, the
// recording options and hints, and the start-up check of the desktop's colour depth.
#include "app/RecordingController.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/CaptureController.h"
#include "app/CaptureFrameWnd.h"
#include "app/FrameSoundController.h"
#include "app/NarrationController.h"
#include "app/OutsideEditController.h"
#include "app/RecordingDialogs.h"
#include "app/RecordingOptionsDialog.h"
#include "app/SoundAnalysisProgress.h"
#include "app/SoundMonitor.h"
#include "app/WindowHost.h"
#include "platform/Prompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/FrameTiming.h"
#include "settings/SettingsFiles.h"
#include "sound/NarrationProject.h"

namespace fs = std::filesystem;

namespace {

// These are the codes the socket accepts. Any other number is refused with an error text before
// anything is posted.
bool IsRecorderCode(int code) {
    return code == kHotkeyStop || code == kHotkeyPause || code == kHotkeyChapter ||
           code == kHotkeyTray || code == kUserStop || code == kUserDiskFull;
}

// The empty path is rejected first. The error_code overload makes an unreadable path count as not
// a folder instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// Members are initialised in declaration order, and several of these take references to others:
// m_display, m_events, m_clock, m_narration, m_tray and m_input. Each of those must therefore be
// declared before the members that use it.
CRecordingController::CRecordingController(IWindowHost& window)
    : QObject(&window.Widget()),
      m_window(window),
      m_screen(m_display),
      m_cursor(m_display),
      m_input("", m_events),
      m_inputSource(m_input),
      m_narration(m_soundDevices, window.Prompter()),
      m_narrationClock(m_clock, m_narration),
      m_tray(this),
      m_recorder({m_project, *this, m_tray, window.Prompter(), m_events, m_flags, &m_inputSource,
                  m_narration},
                 {}),
      m_grabber({m_project, m_screen, m_cursor, m_events, m_narrationClock, window.Prompter(),
                 m_recorder},
                m_flags),
      m_keys("") {
    // The grabber receives the recorder when it is constructed, and the recorder receives the
    // grabber here, once both exist.
    m_recorder.AttachGrabber(m_grabber);
    // Without a sound server the recorder finds no device and the screen is recorded alone.
    std::string why;
    m_soundDevices.Connect(why);
    m_grabber.SetNarration(&m_narration);
    m_pNarrationController = new CNarrationController(window, m_narration, m_soundDevices, this);
    m_pFrameSound = new CFrameSoundController(window, m_soundDevices, this);
    // The timer is single-shot, so each capture tick fires once and runs again only after ArmTimer
    // starts it anew.
    m_captureTimer.setSingleShot(true);
    m_captureTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_captureTimer, &QTimer::timeout, this, [this] { m_grabber.OnCaptureTick(false); });
    // A tray click is treated like the user's stop message.
    connect(&m_tray, &CQtTray::clicked, this, [this] { OnCommand(kUserStop); });
    connect(&m_monitorTimer, &QTimer::timeout, this, &CRecordingController::UpdateSoundMonitor);
}

CRecordingController::~CRecordingController() {
    // A frame's sound still being recorded when the program goes is wanted by nobody: unlike a
    // screen recording's narration, recovery has no capture to find it by.
    if (m_pNarrationController->RecordingFrameSound()) {
        m_narration.Discard();
    }
    // The timer is stopped and the sampler thread halted before members are destroyed, so no tick
    // or sample runs against a half-destroyed grabber.
    m_captureTimer.stop();
    m_grabber.Sampler().StopThread();
    m_keys.Unregister();
}

void CRecordingController::Listen() {
    // The hotkeys need an open display. Without one, only the socket below is set up.
    if (m_display.IsOpen()) {
        // A registration failure is reported but does not stop the rest: the wait handle is
        // checked on its own and the socket is still opened.
        if (!m_keys.Register(m_window.Settings().m_settings.m_bAlternatePause)) {
            std::fprintf(stderr, "quillomatic: %s\n", m_keys.Error().c_str());
            m_window.AddNotice(m_keys.Error());
        }
        // A negative handle leaves nothing to watch. When the handle becomes readable, the
        // notifier fires and TakePresses drains every pending press.
        if (m_keys.WaitHandle() >= 0) {
            m_pKeyNotifier =
                std::make_unique<QSocketNotifier>(m_keys.WaitHandle(), QSocketNotifier::Read);
            connect(m_pKeyNotifier.get(), &QSocketNotifier::activated, this, [this] {
                for (EHotKey key : m_keys.TakePresses()) {
                    // The chapter key is grabbed for the whole screen; without a recording it is
                    // the editor's "Copy" while the window shows a project and has the focus.
                    if (key == EHotKey::Chapter && !m_recorder.Running() && m_window.HasProject() &&
                        m_window.Widget().isActiveWindow()) {
                        m_window.OutsideEdit().CopyPicture();
                        continue;
                    }
                    m_recorder.OnHotKey(key);
                }
            });
        }
    }
    // Without the socket, recording still works from the window and the keys, and only outside
    // commands are lost.
    if (!m_socket.Listen(RecorderSocketPath())) {
        std::fprintf(stderr, "quillomatic: %s\n", m_socket.Error().c_str());
        return;
    }
    m_pSocketNotifier =
        std::make_unique<QSocketNotifier>(m_socket.WaitHandle(), QSocketNotifier::Read);
    connect(m_pSocketNotifier.get(), &QSocketNotifier::activated, this, [this] {
        // The sender is answered first: a stop may open the stop dialog.
        m_socket.Serve([this](int code) {
            if (!IsRecorderCode(code)) {
                return "no recorder command has the code " + std::to_string(code);
            }
            // An empty string tells the sender its code was accepted. The command runs later on
            // the event loop, not inside Serve.
            Post([this, code] { OnCommand(code); });
            return std::string();
        });
    });
}

void CRecordingController::OnCommand(int code) {
    // Stop and disk-full take the user-message path in the recorder, and every hotkey code takes
    // the command path.
    if (code == kUserStop || code == kUserDiskFull) {
        m_recorder.OnUserMessage(code);
    } else {
        m_recorder.OnRecorderCommand(code);
    }
}

// Copies the stored state into an options value. Negative stored rates become 0 before the
// unsigned cast, so -5 fps is read as 0.
CRecordingOptions CRecordingController::Options() const {
    const CProgramState& s = m_window.Settings().m_state;
    CRecordingOptions o;
    o.m_bCustomRates = s.m_bCustomRates;
    o.m_bFramesGroup = s.m_bFramesGroup;
    o.m_bRecordMouse = s.m_bRecordMouse;
    o.m_nMouseFps = static_cast<uint32_t>(std::max(s.m_nMouseFps, 0));
    o.m_nScreenFps = static_cast<uint32_t>(std::max(s.m_nScreenFps, 0));
    o.m_nRateSlider = s.m_nRateSlider;
    o.m_bSmoothMovement = s.m_bSmoothMovement;
    o.m_bRecordSound = s.m_bRecordSound;
    o.m_strTempVideoDir = s.m_strTempVideoDir;
    o.m_bLayeredWindows = s.m_bLayeredWindows;
    o.m_bVideoHardware = s.m_bVideoHardware;
    o.m_bFollowActiveWindow = s.m_bFollowActiveWindow;
    o.m_bExtraCompression = s.m_bExtraCompression;
    return o;
}

// Mirrors Options field for field, so an option added to one must be added to the other.
void CRecordingController::SetOptions(const CRecordingOptions& o) {
    CProgramState& s = m_window.Settings().m_state;
    s.m_bCustomRates = o.m_bCustomRates;
    s.m_bFramesGroup = o.m_bFramesGroup;
    s.m_bRecordMouse = o.m_bRecordMouse;
    s.m_nMouseFps = static_cast<int32_t>(o.m_nMouseFps);
    s.m_nScreenFps = static_cast<int32_t>(o.m_nScreenFps);
    s.m_nRateSlider = o.m_nRateSlider;
    s.m_bSmoothMovement = o.m_bSmoothMovement;
    s.m_bRecordSound = o.m_bRecordSound;
    s.m_strTempVideoDir = o.m_strTempVideoDir;
    s.m_bLayeredWindows = o.m_bLayeredWindows;
    s.m_bVideoHardware = o.m_bVideoHardware;
    s.m_bFollowActiveWindow = o.m_bFollowActiveWindow;
    s.m_bExtraCompression = o.m_bExtraCompression;
}

void CRecordingController::PrepareRecording(SRecorderSetup& setup) {
    const SCommandLine& line = m_window.CommandLine();
    // Full-screen mode passes no frame window, and every other mode passes the capture frame.
    const SCaptureChoice choice = m_window.Capture().Choice();
    CCaptureFrameWnd* pFrame =
        choice.mode == ECaptureMode::FullScreen ? nullptr : m_window.Capture().Frame();
    setup.pFrame = pFrame;
    setup.bActiveWindow = choice.mode == ECaptureMode::ActiveWindow;
    setup.bPan = choice.Pans();
    setup.bHidden = line.bHidden;
    setup.presetFile = line.recordFile;
    setup.bContinueToEditor = line.bChangeEnd;
    CRecordingOptions options = Options();
    // The options' temp folder is used only while it exists as a folder, and otherwise the
    // settings' temp directory is used. leftoverDir always uses the settings' directory.
    setup.tempDir = IsFolder(options.m_strTempVideoDir)
                        ? options.m_strTempVideoDir
                        : m_window.Settings().m_settings.m_strTempDirectory;
    setup.leftoverDir = m_window.Settings().m_settings.m_strTempDirectory;
    setup.saveHooks = m_window.Settings().ProjectFileHooks();
    setup.saveHooks.addRecentFile = [this](const std::string& name) { m_window.AddRecent(name); };
    // With no cursor source, mouse recording is turned off for this run only, because options is a
    // copy and the stored state stays as it was.
    if (!m_cursor.Available()) {
        options.m_bRecordMouse = 0;
    }
    m_grabber.SetOptions(options, m_window.Settings().m_settings.m_bContinuousRecording);
    m_narration.SetSettings(
        WithRecordFormat(m_narration.Settings(), m_window.Settings().m_settings));
    m_narration.SetTempDir(setup.tempDir);
    // The 100 ms poll feeds UpdateSoundMonitor, which stops the timer once the recording has
    // started and ended.
    m_monitorTimer.start(100);
    // The first grab takes its rectangle from the choice: the monitor, or the frame window.
    m_grabber.SetCaptureRect({});
    m_grabber.SetCaptureArea(choice, pFrame);
}

// The task always runs later on this object's thread, never inside this call, even when Post is
// called from that same thread.
void CRecordingController::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// The result tells the caller whether the single-shot timer is now armed.
bool CRecordingController::ArmTimer(uint32_t ms) {
    m_captureTimer.start(static_cast<int>(ms));
    return m_captureTimer.isActive();
}

// Beeps are counted here, while PlaySnapshotSound beeps without counting.
void CRecordingController::Beep() {
    ++m_nBeeps;
    QApplication::beep();
}

void CRecordingController::PlaySnapshotSound() {
    QApplication::beep();
}

void CRecordingController::FocusStartButton() {
    m_window.FocusRecordButton();
}

bool CRecordingController::EditorOpen() const {
    return m_window.HasProject();
}

void CRecordingController::ShowHint(EHint hint) {
    CProgramState& state = m_window.Settings().m_state;
    // Each hint shows only while its stored flag is set. The dialog's bAgain answer is written
    // back, so answering false silences that hint from then on.
    if (hint == EHint::Recording) {
        // A recording of the command line saves without asking: nobody is there to read hints.
        if (!state.m_bRecordingHint || m_window.CommandLine().recordFile) {
            return;
        }
        bool bAgain = true;
        ShowHintDialog(&m_window.Widget(), "Recording your demo...",
                       "Type Ctrl-Del to stop recording.\nPress the Pause key to pause your "
                       "recording.  Whilst paused you may reposition the capture window if "
                       "desired.",
                       bAgain);
        state.m_bRecordingHint = bAgain ? 1 : 0;
    } else if (state.m_bCreatingHint) {
        bool bAgain = true;
        ShowHintDialog(
            &m_window.Widget(), "Creating your demo...",
            "Click on 'Create Demo' in the File menu (Ctrl+D) to compress and export your "
            "demo to the Adobe Flash format with its web page. 'Show Demo' in the File "
            "menu (Alt+W) opens the published page in your web browser.",
            bAgain);
        state.m_bCreatingHint = bAgain ? 1 : 0;
    }
}

// Minimising to the tray and hiding do the same thing here: they hide the window.
void CRecordingController::MinimiseToTray() {
    m_window.Widget().hide();
}

void CRecordingController::HideWindow() {
    m_window.Widget().hide();
}

void CRecordingController::RestoreWindow() {
    m_window.Widget().showNormal();
    m_window.Widget().raise();
    m_window.Widget().activateWindow();
}

void CRecordingController::SetOnTop(bool bOnTop) {
    m_window.Widget().setWindowFlag(Qt::WindowStaysOnTopHint, bOnTop);
}

// When the window has an askStop hook set, it answers instead of the stop dialog.
EStopAnswer CRecordingController::AskStop() {
    if (m_window.Hooks().askStop) {
        return m_window.Hooks().askStop();
    }
    return AskStopAnswer(&m_window.Widget());
}

// A failed open returns false and nothing else is done. Otherwise durations are rounded and saved
// first, then narration is stored if one was recording, and the first frame is shown.
bool CRecordingController::OpenRecordedProject(const std::string& fileName) {
    if (!m_window.OpenProject(fileName)) {
        return false;
    }
    const bool bNarration = m_narration.Recording();
    RoundRecordedDurations(bNarration);
    if (bNarration) {
        StoreNarration();
    }
    m_window.ShowFrame(0);
    return true;
}

void CRecordingController::SaveSettings() {
    m_window.SaveSettings();
}

// The quit ends the event loop, after which main reads the window's restart request and starts the
// program again.
void CRecordingController::StartNewInstance() {
    m_window.RestartWith({});
    QCoreApplication::quit();
}

void CRecordingController::CloseProgram() {
    m_window.Widget().close();
    QCoreApplication::quit();
}

// The unsaved mark makes main return 1 even when the event loop ends with 0.
void CRecordingController::CloseProgramUnsaved() {
    m_window.MarkRecordingUnsaved();
    CloseProgram();
}

void CRecordingController::BuildMenus(QMenuBar& menuBar) {
    QMenu* pMenu = menuBar.addMenu("Recordin&g");
    QAction* pOptions = pMenu->addAction("Recording Options...");
    pOptions->setObjectName("recordingOptionsAction");
    connect(pOptions, &QAction::triggered, this, &CRecordingController::EditOptions);
    QAction* pSound = pMenu->addAction("Sound recording settings...");
    pSound->setObjectName("soundRecordingSettingsAction");
    connect(pSound, &QAction::triggered, m_pNarrationController,
            &CNarrationController::EditSettings);
    // The frame-sound items go into the narration controller's sound menu, so that menu must be
    // built first.
    m_pNarrationController->BuildMenus(menuBar);
    m_pFrameSound->BuildMenus(*m_pNarrationController->SoundMenu());
}

void CRecordingController::EditOptions() {
    CProgramState& state = m_window.Settings().m_state;
    // The recorder is kept busy while the dialog is open. bReminder is written back whether or not
    // the dialog was accepted.
    m_recorder.SetBusy(true);
    bool bReminder = state.m_bCompressionReminder != 0;
    CRecordingOptionsDialog dialog(&m_window.Widget(), Options(), m_window.Prompter(), bReminder);
    if (dialog.exec() == QDialog::Accepted) {
        SetOptions(dialog.Options());
    }
    state.m_bCompressionReminder = bReminder ? 1 : 0;
    m_recorder.SetBusy(false);
}

void CRecordingController::StartRecording() {
    // With a project open, recording does not start here: the program restarts without one
    // instead.
    if (m_window.HasProject()) {
        m_window.RestartWith({});
        return;
    }
    if (!ScreenReadable()) {
        m_window.Prompter().Error(
            "Recording needs an X11 display with 24- or 32-bit pixels (X11 or XWayland).",
            "Quillo Error");
        return;
    }
    m_recorder.StartRecording();
}

void CRecordingController::EndForSessionEnd() {
    m_recorder.EndSession();
}

void CRecordingController::StoreNarration() {
    // The narration is stored under a name derived from the project file. If storing fails, a
    // warning is shown and the project is left unchanged. On success, the first frame takes the
    // narration, start times are recomputed and the project is saved.
    const std::string target = ScreenNarrationName(m_window.Project().m_pszFileName);
    std::string why;
    CSoundAnalysisProgress progress(&m_window.Widget());
    const auto profile = m_narration.Store(target, progress.Callback(), why);
    if (!profile) {
        m_window.Prompter().Warning("The narration could not be stored: " + why, "Quillo Warning");
        return;
    }
    GiveFirstFrameNarration(m_window.Project(), target, *profile);
    UpdateStartTimes(m_window.Project());
    m_window.File().Save();
}

void CRecordingController::UpdateSoundMonitor() {
    // The monitor window exists only while a running recording has narration and the show setting
    // is on. It is created once and destroyed as soon as any condition fails.
    const bool bShow =
        m_recorder.Running() && m_narration.Recording() && m_narration.Settings().bShowMonitor;
    if (bShow && !m_pMonitor) {
        m_pMonitor = std::make_unique<CSoundMonitor>([this] { return m_narration.Level(); });
        m_pMonitor->show();
    } else if (!bShow) {
        m_pMonitor.reset();
    }
    // A recording that has started but is no longer running is over. The timer stays stopped until
    // PrepareRecording starts it again.
    if (m_recorder.Started() && !m_recorder.Running()) {
        m_monitorTimer.stop();
    }
}

void CRecordingController::RoundRecordedDurations(bool bNarration) {
    CDemoProject& project = m_window.Project();
    QuantiseRecordedDurations(project, bNarration);
    UpdateStartTimes(project);
    // The file holds the rounded durations, and the custom defaults applied at the open, from
    // the start; unsaved they are asked about at the close.
    if (!m_window.File().Save()) {
        // If the save fails, the project is marked as modified, so the close asks about it.
        m_window.MarkModified();
    }
}

bool CRecordingController::CheckTrueColour() {
    CProgramState& state = m_window.Settings().m_state;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    // The check passes without asking when the reminder is off, there is no screen or the depth is
    // 24 or more. A 16-bit desktop with the reminder on is asked.
    if (!state.m_bTrueColourReminder || pScreen == nullptr || pScreen->depth() >= 24) {
        return true;
    }
    bool bAgain = true;
    const ETrueColourChoice choice = AskTrueColourNotice(&m_window.Widget(), bAgain);
    // The flag is saved before the choice is checked. Only Ignore lets the program go on, and any
    // other choice returns false.
    state.m_bTrueColourReminder = bAgain ? 1 : 0;
    // The display settings are the desktop's own: the program closes so that they can be
    // changed.
    return choice == ETrueColourChoice::Ignore;
}
