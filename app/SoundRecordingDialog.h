// The "Sound recording settings..." dialog: the recording device and its input, the format, the
// analysis options, a level meter of the chosen input, "Test", "Settings..." (the desktop's
// mixer) and "Defaults".
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>

#include "sound/NarrationRecorder.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class CSoundLevelMeter;

class CSoundRecordingDialog : public QDialog {
    Q_OBJECT
public:
    // `bAutoDetect`, frequency and channels are the settings file's record_* values.
    CSoundRecordingDialog(QWidget* pParent, CNarrationRecorder& recorder, ISoundDevices& devices);
    ~CSoundRecordingDialog() override;

    // The choices when the dialog was accepted.
    SNarrationSettings Settings() const;
    // The frequency or channels were changed: the settings file's record_auto_detect goes off.
    bool FormatChanged() const;

private:
    void FillInputs();
    void Defaults();
    void Test();
    void StopTest();
    void OpenMixer();

    CNarrationRecorder& m_recorder;
    ISoundDevices& m_devices;
    SNarrationSettings m_start;
    QComboBox* m_pDevice = nullptr;
    QComboBox* m_pInput = nullptr;
    QComboBox* m_pFrequency = nullptr;
    QComboBox* m_pChannels = nullptr;
    QCheckBox* m_pRemoveNoise = nullptr;
    QCheckBox* m_pNormalize = nullptr;
    QLineEdit* m_pMaxVolume = nullptr;
    QComboBox* m_pDetection = nullptr;
    QCheckBox* m_pMonitor = nullptr;
    CSoundLevelMeter* m_pMeter = nullptr;
    std::unique_ptr<ISoundRecording> m_pTest;
    std::shared_ptr<std::atomic<int>> m_pTestLevel = std::make_shared<std::atomic<int>>(0);
};
