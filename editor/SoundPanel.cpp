/*
 * Shows the sound settings of one frame in a panel of read-only labels and check boxes, refreshed
 * by each call to ShowFrame. The constructor builds a form of caption and label rows with AddRow,
 * and a column of switches with AddSwitch, which makes each switch ignore the mouse and focus.
 * "Single frame" is then opened to input again and starts checked, so SingleFrameChoice can report
 * it. ShowFrame finds the sound file with FindSoundFile and fills every row and switch from the
 * frame. For the length it calls SoundLength, which keeps the duration of the last path it
 * measured in m_lengthPath and m_nLengthMs.
 */
#include "editor/SoundPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "project/model/DemoProject.h"
#include "sound/SoundFile.h"
#include "sound/SoundPath.h"

namespace fs = std::filesystem;

namespace {

// Splits a count of hundredths into whole seconds and two digits, so 1234 becomes "12.34 s".
QString Seconds(int64_t nHundredths) {
    return QString::asprintf("%lld.%02lld s", static_cast<long long>(nHundredths / 100),
                             static_cast<long long>(nHundredths % 100));
}

// A level 0 ... 32767 with its slider position (the square root) and its share of full volume.
QString Level(int32_t nLevel) {
    // Negative levels count as 0 for the slider. For example, 16384 gives slider 128, because the
    // square root of 16384 is 128, and 16384 * 100 / 32767 rounds to 50, so the text is "50 %
    // (slider 128)".
    const int nSlider = static_cast<int>(std::sqrt(std::max(nLevel, 0)));
    return QString("%1 % (slider %2)").arg(std::lround(nLevel * 100.0 / 32767)).arg(nSlider);
}

// Gives the directory part of a path with a trailing slash, or an empty string when the path has
// none: "/a/b.wav" gives "/a/" and "b.wav" gives "".
std::string Folder(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? folder : folder + "/";
}

}  // namespace

CSoundPanel::CSoundPanel(QWidget* pParent) : QWidget(pParent) {
    setObjectName("soundPanel");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(new QLabel("Frame sound:", this));
    m_pForm = new QFormLayout;
    pLayout->addLayout(m_pForm);
    m_pFile = AddRow("File:", "soundFile");
    m_pFolder = AddRow("Found in:", "soundFolder");
    m_pStart = AddRow("Starts at:", "soundStart");
    m_pLength = AddRow("Length:", "soundLength");
    m_pVolume = AddRow("Volume:", "soundVolume");
    m_pBackgroundVolume = AddRow("Background:", "backgroundVolume");
    m_pPlay = AddSwitch(*pLayout, "Play sound file", "playSound");
    m_pSingleFrame = AddSwitch(*pLayout, "Single frame", "singleFrameSound");
    // AddSwitch made this box ignore the mouse like the others. Clearing that attribute and giving
    // it strong focus makes "Single frame" the only switch the user can change. It starts checked
    // until a frame or the user says otherwise.
    m_pSingleFrame->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_pSingleFrame->setFocusPolicy(Qt::StrongFocus);
    m_pSingleFrame->setChecked(true);
    m_pSync = AddSwitch(*pLayout, "Synchronized sound", "syncSound");
    m_pBackground = AddSwitch(*pLayout, "Background sound", "backgroundSound");
    m_pAutoGain = AddSwitch(*pLayout, "Automatic gain", "autoGain");
    m_pLoop = AddSwitch(*pLayout, "Loop", "loopSound");
    pLayout->addStretch(1);
}

// m_pForm must exist before the first call. The constructor creates it before adding any rows. The
// label can be selected with the mouse, so a file name or folder can be copied from it. The object
// name lets findChild reach it.
QLabel* CSoundPanel::AddRow(const QString& caption, const char* name) {
    auto* pLabel = new QLabel(this);
    pLabel->setObjectName(name);
    pLabel->setWordWrap(true);
    pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pForm->addRow(caption, pLabel);
    return pLabel;
}

QCheckBox* CSoundPanel::AddSwitch(QBoxLayout& layout, const QString& caption, const char* name) {
    auto* pBox = new QCheckBox(caption, this);
    pBox->setObjectName(name);
    // The switches are set in the sound dialogs; here they are only shown.
    pBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no focus and no mouse events, neither a click nor the keyboard can toggle the box. Its
    // state changes only through setChecked in ShowFrame.
    pBox->setFocusPolicy(Qt::NoFocus);
    layout.addWidget(pBox);
    return pBox;
}

int64_t CSoundPanel::SoundLength(const std::string& path) {
    // Only a path different from the last one is measured again, so showing frame after frame that
    // use the same file reads it once. m_lengthPath starts empty and m_nLengthMs starts at 0, so
    // an empty path returns 0 without reading anything.
    if (path != m_lengthPath) {
        m_lengthPath = path;
        m_nLengthMs = SoundFileDurationMs(path);
    }
    return m_nLengthMs;
}

void CSoundPanel::ShowFrame(const CDemoProject& project, const CFrameInfo& frame) {
    const bool bSound = frame.HasSound();
    const std::string absolute = frame.m_pszSound.value_or("");
    // The search runs only for a frame with a sound. It is given the relative and stored absolute
    // paths, with the project file's folder in the first and third fields of SSoundSearch.
    const std::optional<std::string> found =
        bSound ? FindSoundFile(
                     frame.m_pszSoundRel.value_or(""), absolute,
                     SSoundSearch{Folder(project.m_pszFileName), "", Folder(project.m_pszFileName)})
               : std::nullopt;
    m_pFile->setText(bSound ? QString::fromStdString(SoundFileName(absolute)) : "No sound");
    // The tooltip holds the full stored path, which is empty for a frame without a sound.
    m_pFile->setToolTip(QString::fromStdString(absolute));
    // Three cases: no sound leaves the row empty, a found file shows its folder, and a failed
    // search shows the message.
    m_pFolder->setText(!bSound ? QString()
                       : found ? QString::fromStdString(Folder(*found))
                               : QString("Audio file not found."));
    m_pFolder->setToolTip(m_pFolder->text());

    // A frame without its own sound whose sync owner is another frame shows the owner's 1-based
    // position and the offset into that sound. For example, an owner at index 2 with offset 350
    // gives "continues the sound of frame 3, 3.50 s in". A frame whose owner is null or itself
    // gets an empty row.
    const CFrameInfo* pOwner = frame.m_pSyncOwner;
    if (bSound) {
        m_pStart->setText(Seconds(frame.m_nStartTime));
    } else if (pOwner != nullptr && pOwner != &frame) {
        m_pStart->setText(QString("continues the sound of frame %1, %2 in")
                              .arg(project.IndexOf(pOwner) + 1)
                              .arg(Seconds(frame.m_nSyncOffset)));
    } else {
        m_pStart->clear();
    }
    // The length is measured only when the file was found. A found file that yields 0 ms shows
    // "unknown" for a sound frame. Milliseconds become hundredths by dividing by 10: 12345 ms
    // shows "12.34 s".
    const int64_t nLengthMs = found ? SoundLength(*found) : 0;
    m_pLength->setText(!bSound         ? QString()
                       : nLengthMs > 0 ? Seconds(nLengthMs / 10)
                                       : QString("unknown"));
    m_pVolume->setText(bSound ? Level(frame.m_nSoundVolume) : QString());
    // The background row needs both a sound and the background switch. setRowVisible hides its
    // caption too, and ", to the end" is added when m_bBackgroundSyncEnd is set.
    const bool bBackground = bSound && frame.m_bBackgroundSound;
    m_pBackgroundVolume->setText(bBackground
                                     ? Level(frame.m_nBackgroundVolume) +
                                           (frame.m_bBackgroundSyncEnd ? ", to the end" : "")
                                     : QString());
    m_pForm->setRowVisible(m_pBackgroundVolume, bBackground);
    // Each pair holds a box and its stored byte; any nonzero byte counts as on. m_pSingleFrame is
    // left out because it keeps the user's choice.
    const std::pair<QCheckBox*, uint8_t> switches[] = {
        {m_pPlay, frame.m_bPlaySound},
        {m_pSync, frame.m_bSyncSound},
        {m_pBackground, frame.m_bBackgroundSound},
        {m_pAutoGain, frame.m_bAutoGain},
        {m_pLoop, frame.m_bLoopSound},
    };
    for (const auto& [pBox, bOn] : switches) {
        // Without a sound, all five boxes are cleared and greyed out.
        pBox->setChecked(bSound && bOn != 0);
        pBox->setEnabled(bSound);
    }
    // Without a sound the box keeps the user's choice for the next recording.
    if (bSound) {
        m_pSingleFrame->setChecked(frame.m_bSingleFrameSound != 0);
    }
}

bool CSoundPanel::SingleFrameChoice() const {
    return m_pSingleFrame->isChecked();
}
