#include "app/NarrationController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <filesystem>

#include "app/EditorController.h"
#include "app/SoundAnalysisProgress.h"
#include "app/SoundLevelMeter.h"
#include "app/SoundRecordingDialog.h"
#include "app/WindowHost.h"
#include "project/file/ProjectFileSupport.h"
#include "settings/SettingsFiles.h"
#include "sound/RecordedFrameSound.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"

namespace fs = std::filesystem;

SNarrationSettings WithRecordFormat(SNarrationSettings s, const CAppSettings& app) {
    s.bAutoDetect = app.m_bRecordAutoDetect;
    s.nFrequency = app.m_nRecordFrequency;
    s.nChannels = app.m_nRecordChannels;
    s.nBits = app.m_nRecordBits;
    return s;
}

CNarrationController::CNarrationController(IWindowHost& window, CNarrationRecorder& recorder,
                                           ISoundDevices& devices, QObject* pParent)
    : QObject(pParent), m_window(window), m_recorder(recorder), m_devices(devices) {}

void CNarrationController::BuildMenus(QMenuBar& menuBar) {
    QMenu* pMenu = menuBar.addMenu("Sound");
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
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const SNarrationSettings s = dialog.Settings();
    m_recorder.SetSettings(s);
    if (dialog.FormatChanged()) {
        CAppSettings& app = m_window.Settings().m_settings;
        app.m_bRecordAutoDetect = false;
        app.m_nRecordFrequency = s.nFrequency;
        app.m_nRecordChannels = s.nChannels;
        m_window.SaveSettings();
    }
}

void CNarrationController::ToggleFrameRecording() {
    if (m_pFrame != nullptr) {
        StopFrameRecording();
    } else {
        StartFrameRecording();
    }
}

void CNarrationController::StartFrameRecording() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (!m_window.HasProject() || pFrame == nullptr) {
        return;
    }
    m_window.StopPlaying();
    const CAppSettings& app = m_window.Settings().m_settings;
    m_recorder.SetSettings(WithRecordFormat(m_recorder.Settings(), app));
    m_recorder.SetTempDir(app.m_strTempDirectory);
    if (!m_recorder.Start()) {
        return;
    }
    m_pFrame = pFrame;
    m_pRecordAction->setText("Stop Rec.");
    // Nothing else is edited while the frame's sound is recorded.
    for (QAction* pAction : m_window.Widget().menuBar()->actions()) {
        if (pAction->menu() != m_pRecordAction->parent()) {
            pAction->setEnabled(false);
        }
    }
    m_pSettingsAction->setEnabled(false);
    ShowMeter(true);
}

std::optional<std::string> CNarrationController::AskTarget(const std::string& suggested) {
    for (;;) {
        const auto name = m_window.Prompter().AskSaveName(
            {"Save Sound File...", suggested, "Wave Files (*.wav)"});
        if (!name) {
            return std::nullopt;
        }
        std::error_code ec;
        if (!fs::exists(*name, ec) || fs::remove(*name, ec)) {
            return name;
        }
        m_window.Prompter().Error(kReplaceSoundText, "Quillo Warning");
    }
}

void CNarrationController::StopFrameRecording() {
    CFrameInfo* pFrame = m_pFrame;
    m_pFrame = nullptr;
    m_recorder.Finish();
    ShowMeter(false);
    m_pRecordAction->setText("Record Soun&d");
    for (QAction* pAction : m_window.Widget().menuBar()->actions()) {
        pAction->setEnabled(true);
    }
    m_pSettingsAction->setEnabled(true);

    CDemoProject& project = m_window.Project();
    const int64_t nIndex = project.IndexOf(pFrame);
    if (nIndex < 0) {
        m_recorder.Discard();
        return;
    }
    const fs::path projectPath(project.m_pszFileName);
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
    const auto profile = m_recorder.Store(*target, progress.Callback(), why);
    if (!profile) {
        m_window.Prompter().Warning("The sound could not be stored: " + why, "Quillo Warning");
        return;
    }
    // The sound goes to the frame that was shown when the recording started.
    m_window.Editor().EditFrame("Record Sound", *pFrame, [&](CFrameRecord&) {
        SRecordedFrameSound sound;
        sound.file = *target;
        sound.relative =
            projectfile::RelativeName(*target, projectPath.parent_path().string() + "/");
        sound.profile = *profile;
        sound.bSingleFrame = true;
        sound.nLengthMs = SoundFileDurationMs(*target);
        AttachRecordedSound(project, *pFrame, sound);
    });
}

void CNarrationController::ShowMeter(bool bShow) {
    if (bShow && m_pMeter == nullptr) {
        m_pMeter = new CSoundLevelMeter([this] { return m_recorder.Level(); }, &m_window.Widget());
        m_window.Widget().statusBar()->addPermanentWidget(m_pMeter);
    } else if (!bShow && m_pMeter != nullptr) {
        m_window.Widget().statusBar()->removeWidget(m_pMeter);
        m_pMeter->deleteLater();
        m_pMeter = nullptr;
    }
}
