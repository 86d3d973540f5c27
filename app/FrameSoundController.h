// The frame sounds heard in the editor. "Play Sound" plays the shown frame's sound; the preview
// plays the sound of each frame it shows (or, started in the middle of a sound laid over several
// frames, that sound from where the frame is in it) and a background sound under them, lowered
// while a frame's sound is heard. Nothing is heard while the desktop is locked. "S&ound
// Volume..." opens the frame's sound dialog.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/SoundDevice.h"
#include "sound/SoundFile.h"

class CDesktopLock;
class CFrameInfo;
struct CFrameRecord;
class IWindowHost;
class IPrompter;
class QAction;
class QMenu;

// The profile values a playing sound reads at every block.
struct SLiveProfile {
    std::atomic<int32_t> nBlend{1024};
    std::atomic<int32_t> nSilence{0};
    std::atomic<bool> bAutoGain{false};
};

inline constexpr const char* kUnableToOpenSoundText = "Unable to open sound file.     ";

class CFrameSoundController : public QObject {
    Q_OBJECT
public:
    CFrameSoundController(IWindowHost& window, ISoundDevices& devices, QObject* pParent);
    ~CFrameSoundController() override;

    void BuildMenus(QMenu& soundMenu);
    // "Play Sound": plays the shown frame's sound with its profile and volume; pressed while it
    // plays, stops it.
    void TogglePlay();
    // "S&ound Volume...": the shown frame's volume and sound quality.
    void EditVolume();
    // "Load Sound File...": any file the decoder reads becomes the shown frame's sound, for that
    // frame alone or over the frames after it as "Single frame" says; one edit.
    void LoadSound();
    // "Remove Sound": the shown frame's sound goes, with the frames it was laid over; one edit.
    void RemoveSound();
    // "Fit Duration to Sound": the shown frame lasts as long as its single-frame sound (rounded up
    // to 1/100 s); one edit. A sound laid over several frames keeps the frames as they are.
    void FitDurationToSound();
    void StopAll();

    // The file of `frame`'s sound as found beside the project or where it was; nothing when it
    // has none or it is nowhere.
    std::optional<std::string> FindSound(const CFrameInfo& frame) const;
    // Plays `owner`'s sound on the frame player from `nStartMs` for `nLength` 1/100 s (0: to
    // the end), with `live` read at every block.
    bool PlayOnFramePlayer(const CFrameInfo& owner, std::optional<int64_t> nStartMs,
                           int32_t nLength, const SLiveProfile& live, int32_t nVolume);

    CSoundFilePlayer& FramePlayer() { return m_frame; }
    CSoundFilePlayer& BackgroundPlayer() { return m_background; }
    CDesktopLock& DesktopLock() { return *m_pLock; }
    IPrompter& Prompter();

private:
    void OnPreviewFrame(const CFrameInfo& frame);
    void OnLockChanged(bool bLocked);
    void PlayBackground(const CFrameInfo& frame);
    void UpdatePlayText();
    // Changes `frame` through `change`, which may lay a sound over the frames that follow, as
    // one step of the history.
    void EditSound(const QString& what, CFrameInfo& frame,
                   const std::function<void(CFrameRecord&)>& change);

    IWindowHost& m_window;
    // The background player reads the frame player's blocks, so it is declared after it and
    // goes first.
    CSoundFilePlayer m_frame;
    CSoundFilePlayer m_background;
    SLiveProfile m_frameLive;
    SLiveProfile m_backgroundLive;
    const CFrameInfo* m_pPlayingOwner = nullptr;  // whose sound the frame player plays
    bool m_bCommandPlaying = false;               // started by "Play Sound"
    QAction* m_pPlayAction = nullptr;
    QAction* m_pVolumeAction = nullptr;
    QTimer m_timer;
    CDesktopLock* m_pLock = nullptr;
};
