/*
 * Edits one frame's sound volume, noise blend, silence level and automatic gain, with live
 * playback, and opens the noise profile and background sound dialogs. Control changes go to m_live
 * and m_nLiveVolume, which the frame player uses while Play Sound repeats the sound on a 200 ms
 * timer. A profile analysis writes its results into the frame at once, as an edit of its own.
 * RunSoundVolumeDialog shows the dialog; on OK it applies the values to the frame as one edit and
 * writes the profile file beside the sound.
 */
#include "app/SoundVolumeDialog.h"

#include <unistd.h>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <filesystem>

#include "app/BackgroundSoundDialog.h"
#include "app/EditorController.h"
#include "app/RecordingController.h"
#include "app/SoundAnalysisProgress.h"
#include "app/SoundProfileDialog.h"
#include "app/WindowHost.h"
#include "platform/Prompter.h"
#include "project/model/FrameInfo.h"
#include "sound/RecordedSound.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"

CSoundVolumeDialog::CSoundVolumeDialog(IWindowHost& window, CFrameSoundController& sound,
                                       CFrameInfo& frame, std::string path,
                                       const SSoundVolumeValues& values)
    : QDialog(&window.Widget()),
      m_window(window),
      m_sound(sound),
      m_frame(frame),
      m_path(std::move(path)),
      m_values(values) {
    setObjectName("soundVolume");
    setWindowTitle("Volume:  " + QFileInfo(QString::fromStdString(m_path)).completeBaseName());
    CSoundDecoder decoder;
    std::string why;
    if (decoder.Open(m_path, why)) {
        // If the sound cannot be opened, m_b16Bit keeps its initial value and `why` is not shown.
        m_b16Bit = decoder.Bits() == 16;
    }
    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout;
    // The grid must be the layout's first item before any slider is added, because AddSlider finds
    // it there.
    pLayout->addLayout(pGrid);
    setLayout(pLayout);
    m_pVolume = AddSlider("Volume", "volume", "min", "max", kVolumeSlider);
    m_pAutoGain = new QCheckBox("Automatic gain", this);
    m_pAutoGain->setObjectName("autoGain");
    pLayout->addWidget(m_pAutoGain);
    m_pNoise = AddSlider("Noise", "noise", "more", "less", kNoiseSlider);
    // The silence range depends on the sample width and on the silence found by the last analysis.
    m_pSilence = AddSlider("Silence", "silence", "more", "less",
                           SilenceSlider(m_b16Bit, m_values.nFoundSilence));

    auto* pActions = new QHBoxLayout;
    m_pPlay = new QPushButton("Play Sound", this);
    m_pPlay->setObjectName("playSound");
    m_pProfile = new QPushButton("Remove Noise...", this);
    m_pProfile->setObjectName("profile");
    m_pBackground = new QPushButton("Background...", this);
    m_pBackground->setObjectName("background");
    m_pDefaults = new QPushButton("Defaults", this);
    m_pDefaults->setObjectName("defaults");
    // Not auto-default, so Enter goes to OK rather than to Play or the profile.
    for (QPushButton* p : {m_pPlay, m_pProfile, m_pBackground, m_pDefaults}) {
        p->setAutoDefault(false);
        pActions->addWidget(p);
    }
    pLayout->addLayout(pActions);
    auto* pButtons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);

    // The sliders are set before the valueChanged connections exist, and ShowValues sets the live
    // values itself; auto gain is copied here because ShowValues does not set it in m_live.
    ShowValues(m_values);
    m_live.bAutoGain = m_values.bAutoGain;
    connect(m_pVolume, &QSlider::valueChanged, this, [this](int n) {
        // Only the volume reaches a playing sound at once; the other controls change m_live, which
        // is used at the next start or repeat.
        m_nLiveVolume = SliderVolume(n);
        m_sound.FramePlayer().SetVolume(m_nLiveVolume);
    });
    connect(m_pNoise, &QSlider::valueChanged, this, [this](int n) { m_live.nBlend = n; });
    connect(m_pSilence, &QSlider::valueChanged, this, [this](int n) { m_live.nSilence = n; });
    connect(m_pAutoGain, &QCheckBox::toggled, this, [this](bool b) { m_live.bAutoGain = b; });
    connect(m_pPlay, &QPushButton::clicked, this, &CSoundVolumeDialog::TogglePlay);
    connect(m_pBackground, &QPushButton::clicked, this, &CSoundVolumeDialog::EditBackground);
    connect(m_pProfile, &QPushButton::clicked, this, &CSoundVolumeDialog::MakeProfile);
    connect(m_pDefaults, &QPushButton::clicked, this, [this] {
        // SoundVolumeDefaults is given the current values; the background volume and end sync have
        // no controls here, so they are reset separately.
        ShowValues(SoundVolumeDefaults(Values()));
        m_values.nBackgroundVolume = 1024;
        m_values.bBackgroundSyncEnd = false;
        // Full volume is previewed as it is; stored, it is the slider's 181 squared.
        m_nLiveVolume = 32767;
        m_sound.FramePlayer().SetVolume(m_nLiveVolume);
    });
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CSoundVolumeDialog::KeepPlaying);
    UpdateControls();
}

CSoundVolumeDialog::~CSoundVolumeDialog() {
    if (m_bPlaying) {
        m_sound.StopAll();
    }
}

QSlider* CSoundVolumeDialog::AddSlider(const QString& caption, const char* name, const QString& low,
                                       const QString& high, SSliderRange range) {
    // Relies on the grid being the first item of this dialog's layout; rowCount gives the next
    // row, so the sliders stack in call order.
    auto* pGrid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    const int nRow = pGrid->rowCount();
    auto* pCaption = new QLabel(caption, this);
    pCaption->setObjectName(QString(name) + "Caption");
    auto* pSlider = new QSlider(Qt::Horizontal, this);
    pSlider->setObjectName(name);
    // The slider starts at 0; only its maximum and tick spacing come from the range.
    pSlider->setRange(0, range.nMax);
    pSlider->setTickInterval(range.nTick);
    pSlider->setTickPosition(QSlider::TicksBelow);
    pSlider->setMinimumWidth(220);
    pGrid->addWidget(pCaption, nRow, 0);
    pGrid->addWidget(new QLabel(low, this), nRow, 1);
    pGrid->addWidget(pSlider, nRow, 2);
    pGrid->addWidget(new QLabel(high, this), nRow, 3);
    return pSlider;
}

void CSoundVolumeDialog::ShowValues(const SSoundVolumeValues& values) {
    m_pVolume->setValue(values.nVolumeSlider);
    m_pNoise->setValue(values.nBlend);
    m_pSilence->setValue(values.nSilence);
    m_pAutoGain->setChecked(values.bAutoGain);
    m_nLiveVolume = SliderVolume(values.nVolumeSlider);
    m_live.nBlend = values.nBlend;
    m_live.nSilence = values.nSilence;
}

SSoundVolumeValues CSoundVolumeDialog::Values() const {
    SSoundVolumeValues v = m_values;
    v.nVolumeSlider = m_pVolume->value();
    v.nBlend = m_pNoise->value();
    v.nSilence = m_pSilence->value();
    v.bAutoGain = m_pAutoGain->isChecked();
    return v;
}

void CSoundVolumeDialog::UpdateControls() {
    const bool bName = !m_path.empty();
    // A cleaned copy beside the sound means the sound has a profile: the button then reads "Sound
    // Profile..." and the noise slider is enabled.
    const bool bProfile =
        bName && QFileInfo::exists(QString::fromStdString(CleanedCopyName(m_path)));
    m_pPlay->setEnabled(bName);
    m_pProfile->setEnabled(bName);
    m_pProfile->setText(bProfile ? "Sound Profile..." : "Remove Noise...");
    m_pSilence->setEnabled(bName);
    m_pDefaults->setEnabled(bName);
    m_pNoise->setEnabled(bProfile);
    // Background... is usable only for a frame with a background sound.
    m_pBackground->setEnabled(m_frame.m_bBackgroundSound != 0);
}

void CSoundVolumeDialog::TogglePlay() {
    if (m_bPlaying) {
        m_bPlaying = false;
        m_timer.stop();
        m_sound.StopAll();
        m_pPlay->setText("Play Sound");
        return;
    }
    // The live values are read again from the controls before each start.
    m_live.nBlend = m_pNoise->value();
    m_live.nSilence = m_pSilence->value();
    m_live.bAutoGain = m_pAutoGain->isChecked();
    // On failure the dialog stays in the stopped state.
    if (!m_sound.PlayOnFramePlayer(m_frame, std::nullopt, 0, m_live, m_nLiveVolume)) {
        m_sound.Prompter().Error(kUnableToOpenSoundText, "Quillo Warning");
        return;
    }
    m_bPlaying = true;
    m_pPlay->setText("Stop Playing");
    m_timer.start();
}

void CSoundVolumeDialog::KeepPlaying() {
    // The sound repeats until it is stopped.
    if (m_bPlaying && !m_sound.FramePlayer().IsPlaying()) {
        // Restarts with the current live values, so changes made since the last start are heard on
        // each repeat; a failed restart is tried again on the next tick, because m_bPlaying stays
        // true.
        m_sound.PlayOnFramePlayer(m_frame, std::nullopt, 0, m_live, m_nLiveVolume);
    }
}

void CSoundVolumeDialog::EditBackground() {
    // The background values go only into m_values and reach the frame with the dialog's OK.
    CBackgroundSoundDialog dialog(this, m_values.nBackgroundVolume, m_values.bBackgroundSyncEnd);
    if (dialog.exec() == QDialog::Accepted) {
        m_values.nBackgroundVolume = dialog.Level();
        m_values.bBackgroundSyncEnd = dialog.SyncToEnd();
    }
}

void CSoundVolumeDialog::MakeProfile() {
    if (m_bPlaying) {
        // Playback is stopped before the file is checked and analysed.
        TogglePlay();
    }
    // The sound must be readable and writable; otherwise the same error as a failed play is shown.
    if (::access(m_path.c_str(), R_OK | W_OK) != 0) {
        m_sound.Prompter().Error(kUnableToOpenSoundText, "Quillo Warning");
        return;
    }
    CNarrationRecorder& recorder = m_window.Recording().Narration();
    CSoundProfileDialog dialog(this, m_sound.Prompter(), recorder.Settings(), m_path,
                               CleanedCopyName(m_path), m_pNoise->isEnabled());
    const bool bMake = dialog.exec() == QDialog::Accepted;
    // Refreshed even on Cancel, because the profile dialog may have deleted the cleaned copy.
    UpdateControls();
    if (!bMake) {
        return;
    }
    const SNarrationSettings options = dialog.Options();
    // The chosen options become the recorder's narration settings before the analysis, whether or
    // not it succeeds.
    recorder.SetSettings(options);
    // A failed or cancelled analysis leaves the profile the sound had.
    const std::string profileName = ProfileFileName(m_path);
    const std::optional<SSoundProfile> before = ReadSoundProfileFile(profileName);
    std::string why;
    std::optional<SSoundProfile> profile;
    {
        // The dialog is disabled while the analysis runs, because the progress callback processes
        // events and would otherwise let its controls act; the progress window is deleted at the
        // block's end.
        setEnabled(false);
        CSoundAnalysisProgress progress(this);
        profile = AnalyseRecordedSound(m_path, options.Analysis(), progress.Callback(), why);
        setEnabled(true);
    }
    if (!profile) {
        if (before) {
            WriteSoundProfileFile(profileName, *before);
        }
        UpdateControls();
        return;
    }
    m_values.nFoundSilence = profile->nFoundSilence;
    m_values.nSilence = profile->nSilence;
    m_values.fGain = profile->fGain;
    m_values.nZeroOffset = profile->nZeroOffset;
    // The results go into the frame at once as a "Sound Profile" edit; cancelling this dialog does
    // not undo them.
    m_window.Editor().EditFrame("Sound Profile", m_frame, [&](CFrameRecord& record) {
        record.m_nSoundParamB = profile->nSilence;
        record.m_nSoundParamC = profile->nFoundSilence;
        record.m_fSoundParamD = profile->fGain;
        record.m_nSoundParamE = profile->nZeroOffset;
    });
    // The silence range is rebuilt for the new found silence before the value is set, so the value
    // is not clamped to the old maximum.
    const SSliderRange silence = SilenceSlider(m_b16Bit, profile->nFoundSilence);
    m_pSilence->setRange(0, silence.nMax);
    m_pSilence->setTickInterval(silence.nTick);
    m_pSilence->setValue(profile->nSilence);
    std::error_code ec;
    // With the error_code overload, file_size does not throw; for a missing file it returns the
    // largest value, which passes > 44, but the set ec makes the whole test false.
    const bool bCleaned = options.bRemoveNoise && m_b16Bit &&
                          std::filesystem::file_size(CleanedCopyName(m_path), ec) > 44 && !ec;
    m_pNoise->setValue(bCleaned ? 256 : 1024);
    UpdateControls();
}

void CSoundVolumeDialog::done(int nResult) {
    // done is reached by OK, Cancel and Escape alike, so playback stops however the dialog closes.
    if (m_bPlaying) {
        TogglePlay();
    }
    QDialog::done(nResult);
}

void RunSoundVolumeDialog(IWindowHost& window, CFrameSoundController& sound, CFrameInfo& frame,
                          const std::string& path) {
    CSoundVolumeDialog dialog(window, sound, frame, path, SoundVolumeValuesOf(frame));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const SSoundVolumeValues values = dialog.Values();
    // The values are first applied to a copy of the frame; if ApplySoundVolumeValues reports
    // false, no frame edit or profile file is written.
    CFrameRecord probe = frame;
    if (!ApplySoundVolumeValues(probe, values)) {
        return;
    }
    // The edit applies the same values that were tried on the copy.
    window.Editor().EditFrame("Sound Volume", frame, [&](CFrameRecord& record) {
        ApplySoundVolumeValues(record, values);
    });
    // The profile lies beside the sound where it was found.
    WriteSoundProfileFile(
        ProfileFileName(path),
        {values.nBlend, values.nSilence, values.nFoundSilence, values.fGain, values.nZeroOffset});
}
