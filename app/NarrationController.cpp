/*
 * Records narration for the frame shown when recording starts and attaches it to that frame as one
 * undoable step. The Sound menu's record action toggles between StartFrameRecording and
 * StopFrameRecording, and a non-null m_pFrame marks that a recording is running. In the
 * following-frames mode the recorder starts paused, and the preview's FrameShown signal, routed
 * through OnPreviewFrame, resumes it. Stopping first restores the menus and the meter. It then
 * asks for a target file, stores the sound behind a progress dialog, and pushes the frame edit and
 * a sync-links command inside one history macro.
 */
#include "app/NarrationController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <filesystem>

#include "app/EditorController.h"
#include "app/PreviewEvents.h"
#include "app/SoundAnalysisProgress.h"
#include "app/SoundLevelMeter.h"
#include "app/SoundRecordingDialog.h"
#include "app/WindowHost.h"
#include "editor/SoundPanel.h"
#include "editor/SyncLinksCommand.h"
#include "project/file/ProjectFileSupport.h"
#include "settings/SettingsFiles.h"
#include "sound/RecordedFrameSound.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"

namespace fs = std::filesystem;

// Copies the four format fields from the app settings over `s` and leaves every other field as
// passed; `s` is taken by value, so the caller's copy is untouched.
SNarrationSettings WithRecordFormat(SNarrationSettings s, const CAppSettings& app) {
    s.bAutoDetect = app.m_bRecordAutoDetect;
    s.nFrequency = app.m_nRecordFrequency;
    s.nChannels = app.m_nRecordChannels;
    s.nBits = app.m_nRecordBits;
    return s;
}

CNarrationController::CNarrationController(IWindowHost& window, CNarrationRecorder& recorder,
                                           ISoundDevices& devices, QObject* pParent)
    : QObject(pParent), m_window(window), m_recorder(recorder), m_devices(devices) {
    // The connection lasts for the controller's life, but OnPreviewFrame acts only while
    // m_bAwaitPreview is set, so previews outside a recording do nothing here.
    connect(&m_window.PreviewEvents(), &CPreviewEvents::FrameShown, this,
            &CNarrationController::OnPreviewFrame);
}

void CNarrationController::BuildMenus(QMenuBar& menuBar) {
    QMenu* pMenu = menuBar.addMenu("Sound");
    // m_pMenu is kept so SetSoundCommandsEnabled can reach every action in this menu, including
    // any added later through SoundMenu().
    m_pMenu = pMenu;
    m_pRecordAction = pMenu->addAction("Record Soun&d");
    m_pRecordAction->setObjectName("recordSoundAction");
    m_pRecordAction->setShortcut(QKeySequence("Ctrl+R"));
    connect(m_pRecordAction, &QAction::triggered, this,
            &CNarrationController::ToggleFrameRecording);
    m_pSettingsAction = pMenu->addAction("&Record Settings...");
    m_pSettingsAction->setObjectName("recordSettingsAction");
    connect(m_pSettingsAction, &QAction::triggered, this, &CNarrationController::EditSettings);
}

void CNarrationController::EditSettings() {
    CSoundRecordingDialog dialog(&m_window.Widget(), m_recorder, m_devices);
    // A cancelled dialog leaves both the recorder and the settings file unchanged.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const SNarrationSettings s = dialog.Settings();
    m_recorder.SetSettings(s);
    // Only a changed format is written to the settings file. It also turns auto-detect off, so the
    // next StartFrameRecording, which reads these fields through WithRecordFormat, uses the chosen
    // frequency and channels.
    if (dialog.FormatChanged()) {
        CAppSettings& app = m_window.Settings().m_settings;
        app.m_bRecordAutoDetect = false;
        app.m_nRecordFrequency = s.nFrequency;
        app.m_nRecordChannels = s.nChannels;
        m_window.SaveSettings();
    }
}

void CNarrationController::ToggleFrameRecording() {
    // m_pFrame is non-null exactly while a recording runs, so it decides which way the toggle
    // goes.
    if (m_pFrame != nullptr) {
        StopFrameRecording();
    } else {
        StartFrameRecording();
    }
}

void CNarrationController::StartFrameRecording() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    // Without a project or a shown frame nothing starts and no state is touched.
    if (!m_window.HasProject() || pFrame == nullptr) {
        return;
    }
    // Playback is stopped first; the following-frames mode restarts it below once the recorder is
    // ready.
    m_window.StopPlaying();
    const CAppSettings& app = m_window.Settings().m_settings;
    // The format in the settings file is applied over the recorder's current format at every
    // start, so whatever EditSettings saved takes effect here.
    m_recorder.SetSettings(WithRecordFormat(m_recorder.Settings(), app));
    m_recorder.SetTempDir(app.m_strTempDirectory);
    const CSoundPanel* pPanel = m_window.Editor().SoundPanel();
    // With no sound panel the recording is treated as single-frame.
    const bool bSingleFrame = pPanel == nullptr || pPanel->SingleFrameChoice();
    // Single-frame recording captures right away, while the other mode starts paused so capture
    // can begin with the preview. A failed start returns before any state changes, so the toggle
    // stays on Start.
    if (!(bSingleFrame ? m_recorder.Start() : m_recorder.StartPaused())) {
        return;
    }
    // State is set only once the recorder runs. m_bSingleFrame is remembered because the panel
    // choice may change before the recording stops.
    m_pFrame = pFrame;
    m_bSingleFrame = bSingleFrame;
    m_pRecordAction->setText("Stop Rec.");
    // The Sound menu's other commands would play or change sounds under the recording.
    SetSoundCommandsEnabled(false);
    ShowMeter(true);
    if (!bSingleFrame) {
        // Picture and narration start together: the preview's first frame resumes it.
        m_bAwaitPreview = true;
        m_window.Play();
        if (m_bAwaitPreview) {
            OnPreviewFrame();
        }
        return;
    }
    // Nothing else is edited while the frame's sound is recorded.
    for (QAction* pAction : m_window.Widget().menuBar()->actions()) {
        // Every top-level menu except the one that owns the record action is disabled, so Ctrl+R
        // and the Sound menu still stop the recording.
        if (pAction->menu() != m_pRecordAction->parent()) {
            pAction->setEnabled(false);
        }
    }
}

void CNarrationController::OnPreviewFrame() {
    // Resumes at most once per recording: the flag is cleared first, so later FrameShown signals
    // from the same preview do nothing.
    if (m_bAwaitPreview) {
        m_bAwaitPreview = false;
        m_recorder.Resume();
    }
}

std::optional<std::string> CNarrationController::AskTarget(const std::string& suggested) {
    // Loops until the user cancels or picks a name that is free or whose existing file could be
    // removed; a file that cannot be removed shows an error and asks again.
    for (;;) {
        const auto name = m_window.Prompter().AskSaveName(
            {"Save Sound File...", suggested, "Wave Files (*.wav)"});
        if (!name) {
            return std::nullopt;
        }
        std::error_code ec;
        // The error_code overloads do not throw. A failed exists check counts as not existing, and
        // a failed remove falls through to the message.
        if (!fs::exists(*name, ec) || fs::remove(*name, ec)) {
            return name;
        }
        m_window.Prompter().Error(kReplaceSoundText, "Quillo Warning");
    }
}

void CNarrationController::StopFrameRecording() {
    // m_pFrame is cleared first, so RecordingFrameSound() is already false while the dialogs below
    // are open.
    CFrameInfo* pFrame = m_pFrame;
    m_pFrame = nullptr;
    m_bAwaitPreview = false;
    // Only the following-frames mode started the preview, so only it is stopped.
    if (!m_bSingleFrame) {
        m_window.StopPlaying();
    }
    m_recorder.Finish();
    ShowMeter(false);
    m_pRecordAction->setText("Record Soun&d");
    for (QAction* pAction : m_window.Widget().menuBar()->actions()) {
        pAction->setEnabled(true);
    }
    SetSoundCommandsEnabled(true);

    CDemoProject& project = m_window.Project();
    // The frame may have left the project during the recording; a negative index drops the
    // recording.
    const int64_t nIndex = project.IndexOf(pFrame);
    if (nIndex < 0) {
        m_recorder.Discard();
        return;
    }
    const fs::path projectPath(project.m_pszFileName);
    // Example: for a project /m/demo.prj and frame index 4 the suggestion is /m/demo_frame5.wav,
    // the number being 1-based.
    const std::string suggested =
        (projectPath.parent_path() /
         (projectPath.stem().string() + "_frame" + std::to_string(nIndex + 1) + ".wav"))
            .string();
    const auto target = AskTarget(suggested);
    if (!target) {
        m_recorder.Discard();
        return;
    }
    std::string why;
    CSoundAnalysisProgress progress(&m_window.Widget());
    // On failure `why` holds the reason and the frame stays unchanged.
    const auto profile = m_recorder.Store(*target, progress.Callback(), why);
    if (!profile) {
        m_window.Prompter().Warning("The sound could not be stored: " + why, "Quillo Warning");
        return;
    }
    // The sound goes to the frame that was shown when the recording started. A sound over the
    // following frames changes their links too: both are one step of the history.
    CEditorController& editor = m_window.Editor();
    // The snapshot is taken before AttachRecordedSound runs, so it holds the links as they were
    // before this recording.
    std::vector<SSyncLink> links = SnapshotSyncLinks(project);
    editor.History().beginMacro("Record Sound");
    // The lambda ignores the record it is given and attaches the sound to pFrame; the relative
    // name is built against the project folder with a trailing slash.
    editor.EditFrame("Record Sound", *pFrame, [&](CFrameRecord&) {
        SRecordedFrameSound sound;
        sound.file = *target;
        sound.relative =
            projectfile::RelativeName(*target, projectPath.parent_path().string() + "/");
        sound.profile = *profile;
        sound.bSingleFrame = m_bSingleFrame;
        sound.nLengthMs = SoundFileDurationMs(*target);
        AttachRecordedSound(project, *pFrame, sound);
    });
    // The callback looks up the frame's current index and shows it, skipping it when the frame is
    // no longer in the project.
    editor.History().push(new CSyncLinksCommand(project, std::move(links), [this, pFrame] {
        const int64_t nShown = m_window.Project().IndexOf(pFrame);
        if (nShown >= 0) {
            m_window.ShowFrame(static_cast<uint32_t>(nShown));
        }
    }));
    editor.History().endMacro();
}

void CNarrationController::SetSoundCommandsEnabled(bool bEnabled) {
    for (QAction* pAction : m_pMenu->actions()) {
        // The record action is skipped so it stays usable to stop the recording.
        if (pAction != m_pRecordAction) {
            pAction->setEnabled(bEnabled);
        }
    }
}

void CNarrationController::ShowMeter(bool bShow) {
    // Creating only when absent and removing only when present makes repeated calls harmless; the
    // meter reads the recorder's level through the lambda, and deleteLater defers its destruction
    // to the event loop.
    if (bShow && m_pMeter == nullptr) {
        m_pMeter = new CSoundLevelMeter([this] { return m_recorder.Level(); }, &m_window.Widget());
        m_window.Widget().statusBar()->addPermanentWidget(m_pMeter);
    } else if (!bShow && m_pMeter != nullptr) {
        m_window.Widget().statusBar()->removeWidget(m_pMeter);
        m_pMeter->deleteLater();
        m_pMeter = nullptr;
    }
}
