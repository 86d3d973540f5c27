// "Volume and sound quality...": the volume, automatic gain, the blend of the cleaned copy
// ("Noise") and the noise gate ("Silence") of a frame's sound, heard while the sliders move with
// "Play Sound"; the sound's noise profile, "Background..." for a background sound and
// "Defaults".
#pragma once

#include <QDialog>
#include <QTimer>
#include <string>

#include "app/FrameSoundController.h"
#include "editor/SoundVolumeValues.h"

class CFrameInfo;
class IWindowHost;
class QCheckBox;
class QPushButton;
class QSlider;

class CSoundVolumeDialog : public QDialog {
    Q_OBJECT
public:
    CSoundVolumeDialog(IWindowHost& window, CFrameSoundController& sound, CFrameInfo& frame,
                       std::string path, const SSoundVolumeValues& values);
    ~CSoundVolumeDialog() override;

    SSoundVolumeValues Values() const;
    bool SixteenBit() const { return m_b16Bit; }

    void done(int nResult) override;

private:
    QSlider* AddSlider(const QString& caption, const char* name, const QString& low,
                       const QString& high, SSliderRange range);
    void TogglePlay();
    void KeepPlaying();
    void ShowValues(const SSoundVolumeValues& values);
    void UpdateControls();
    void EditBackground();
    // "Sound Profile..." / "Remove Noise...": makes the sound's profile anew; its silence level,
    // gain and zero offset go into the frame at once as an edit of their own.
    void MakeProfile();

    IWindowHost& m_window;
    CFrameSoundController& m_sound;
    CFrameInfo& m_frame;
    std::string m_path;
    SSoundVolumeValues m_values;
    SLiveProfile m_live;
    int32_t m_nLiveVolume = 0;
    bool m_b16Bit = true;
    bool m_bPlaying = false;
    QSlider* m_pVolume = nullptr;
    QCheckBox* m_pAutoGain = nullptr;
    QSlider* m_pNoise = nullptr;
    QSlider* m_pSilence = nullptr;
    QPushButton* m_pPlay = nullptr;
    QPushButton* m_pProfile = nullptr;
    QPushButton* m_pBackground = nullptr;
    QPushButton* m_pDefaults = nullptr;
    QTimer m_timer;
};

// "S&ound Volume..." for `frame`, whose sound is the file at `path`: on OK a change is one edit
// of the frame and the sound's profile file is written with it.
void RunSoundVolumeDialog(IWindowHost& window, CFrameSoundController& sound, CFrameInfo& frame,
                          const std::string& path);
