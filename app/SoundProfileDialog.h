// "Sound Profile": the options a sound's noise profile is made with (noise removal, the dynamic
// range of the normalisation, normalising, the detection level), shared with the narration's
// recording options. Its OK makes or re-makes the profile; "Delete profile" removes the cleaned
// copy at once.
#pragma once

#include <QDialog>
#include <string>

#include "sound/NarrationRecorder.h"

class IPrompter;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

inline constexpr const char* kDeleteProfileText = "Delete current sound profile ?    ";

class CSoundProfileDialog : public QDialog {
    Q_OBJECT
public:
    // `cleaned`: the cleaned copy's file; `bProfile`: the sound has a profile now.
    CSoundProfileDialog(QWidget* pParent, IPrompter& prompter, const SNarrationSettings& options,
                        const std::string& sound, std::string cleaned, bool bProfile);

    // The options as the user left them.
    SNarrationSettings Options() const;

private:
    void ShowProfile(bool bProfile);
    void DeleteProfile();

    IPrompter& m_prompter;
    SNarrationSettings m_options;
    std::string m_cleaned;
    QCheckBox* m_pRemoveNoise = nullptr;
    QSpinBox* m_pRange = nullptr;
    QCheckBox* m_pNormalize = nullptr;
    QComboBox* m_pLevel = nullptr;
    QPushButton* m_pCreate = nullptr;
    QPushButton* m_pDelete = nullptr;
};
