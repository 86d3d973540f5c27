// The side panel's view of the current frame's sound: the file and where it was found, when it
// starts, how long it lasts, its volume and its switches. It only shows them; the sound dialogs
// change them. "Single frame" is also the user's choice for the next recorded sound.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class CDemoProject;
class CFrameInfo;
class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QLabel;

class CSoundPanel : public QWidget {
    Q_OBJECT
public:
    explicit CSoundPanel(QWidget* pParent = nullptr);

    // Shows the sound of `frame`, whose start times are up to date.
    void ShowFrame(const CDemoProject& project, const CFrameInfo& frame);
    // "Single frame" as the user left it: a sound recorded now plays for the shown frame only,
    // or follows the frames after it. A frame with a sound shows its own choice.
    bool SingleFrameChoice() const;

private:
    QLabel* AddRow(const QString& caption, const char* name);
    QCheckBox* AddSwitch(QBoxLayout& layout, const QString& caption, const char* name);
    // Milliseconds of sound in the file at `path`; the last answer is kept, as finding it reads
    // the whole file.
    int64_t SoundLength(const std::string& path);

    QFormLayout* m_pForm = nullptr;
    QLabel* m_pFile = nullptr;
    QLabel* m_pFolder = nullptr;
    QLabel* m_pStart = nullptr;
    QLabel* m_pLength = nullptr;
    QLabel* m_pVolume = nullptr;
    QLabel* m_pBackgroundVolume = nullptr;
    QCheckBox* m_pPlay = nullptr;
    QCheckBox* m_pSingleFrame = nullptr;
    QCheckBox* m_pSync = nullptr;
    QCheckBox* m_pBackground = nullptr;
    QCheckBox* m_pAutoGain = nullptr;
    QCheckBox* m_pLoop = nullptr;
    std::string m_lengthPath;
    int64_t m_nLengthMs = 0;
};
