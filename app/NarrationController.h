// The narration's part of the main window: "Sound recording settings..." and, in the editor,
// "Record Soun&d" (Ctrl+R), which records narration for the frame shown when it starts, and
// "&Record Settings...". While narration is recorded a level meter shows in the status bar.
// With "Single frame" the sound is the frame's alone and nothing else is edited meanwhile;
// without it the preview plays from that frame and the narration, started with the preview's
// first frame, becomes a sound over the frames that follow.
#pragma once

#include <QObject>
#include <optional>

#include "platform/SoundDevice.h"
#include "sound/NarrationRecorder.h"

class CAppSettings;
class IWindowHost;
class CFrameInfo;
class CSoundLevelMeter;
class QAction;
class QMenu;
class QMenuBar;

// `s` with the recording format of the settings file.
SNarrationSettings WithRecordFormat(SNarrationSettings s, const CAppSettings& app);

inline constexpr const char* kReplaceSoundText = "Unable to replace selected sound file.    ";

class CNarrationController : public QObject {
    Q_OBJECT
public:
    CNarrationController(IWindowHost& window, CNarrationRecorder& recorder, ISoundDevices& devices,
                         QObject* pParent);

    void BuildMenus(QMenuBar& menuBar);
    // "Sound recording settings...": the choices go to the recorder and the settings file.
    void EditSettings();
    // "Record Soun&d": starts recording for the shown frame, or stops and stores the sound.
    void ToggleFrameRecording();
    bool RecordingFrameSound() const { return m_pFrame != nullptr; }
    // The "Sound" menu, for the other sound commands.
    QMenu* SoundMenu() const { return m_pMenu; }

private:
    void StartFrameRecording();
    void StopFrameRecording();
    // The file the user picks for the sound, an existing one deleted first; nothing on cancel.
    std::optional<std::string> AskTarget(const std::string& suggested);
    void ShowMeter(bool bShow);
    void SetSoundCommandsEnabled(bool bEnabled);
    void OnPreviewFrame();

    IWindowHost& m_window;
    CNarrationRecorder& m_recorder;
    ISoundDevices& m_devices;
    QMenu* m_pMenu = nullptr;
    QAction* m_pRecordAction = nullptr;
    QAction* m_pSettingsAction = nullptr;
    CFrameInfo* m_pFrame = nullptr;  // the frame shown when the recording started
    bool m_bSingleFrame = true;      // "Single frame" when the recording started
    bool m_bAwaitPreview = false;    // the narration waits for the preview's first frame
    CSoundLevelMeter* m_pMeter = nullptr;
};
