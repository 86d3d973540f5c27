/*
 * Plays frame sounds in the editor on two players. One carries the shown or previewed frame's own
 * sound; the other carries background sounds, which are ducked under the first. Preview signals
 * drive playback, while "Play Sound" uses the frame player, and a 200 ms timer polls it so the
 * menu text resets when the sound ends. Load and remove go through the editor history grouped with
 * a snapshot of the sync links, so one undo also restores the frames the sound was laid over. A
 * desktop lock mutes both players.
 */
#include "app/FrameSoundController.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <filesystem>

#include "app/DesktopLock.h"
#include "app/EditorController.h"
#include "app/NarrationController.h"
#include "app/PreviewEvents.h"
#include "app/RecordingController.h"
#include "app/SoundVolumeDialog.h"
#include "app/WindowHost.h"
#include "editor/SoundPanel.h"
#include "editor/SyncLinksCommand.h"
#include "project/file/ProjectFileSupport.h"
#include "project/model/DemoProject.h"
#include "project/ops/TimingData.h"
#include "sound/RecordedFrameSound.h"
#include "sound/SoundPath.h"
#include "sound/SoundProfileFile.h"

namespace fs = std::filesystem;

// Both players start with an empty search. FindSound builds its own search from the project's
// current folder on every lookup.
CFrameSoundController::CFrameSoundController(IWindowHost& window, ISoundDevices& devices,
                                             QObject* pParent)
    : QObject(pParent),
      m_window(window),
      m_frame(devices, &window.Prompter(), SSoundSearch{}),
      m_background(devices, &window.Prompter(), SSoundSearch{}),
      m_pLock(new CDesktopLock(this)) {
    connect(&m_window.PreviewEvents(), &CPreviewEvents::FrameShown, this,
            &CFrameSoundController::OnPreviewFrame);
    connect(&m_window.PreviewEvents(), &CPreviewEvents::Stopped, this,
            &CFrameSoundController::StopAll);
    connect(m_pLock, &CDesktopLock::LockChanged, this, &CFrameSoundController::OnLockChanged);
    // The timer runs only while a "Play Sound" playback is active; UpdatePlayText stops it once
    // that ends.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CFrameSoundController::UpdatePlayText);
}

// Stops both players while the live profiles they hold pointers into still exist.
CFrameSoundController::~CFrameSoundController() {
    StopAll();
}

void CFrameSoundController::BuildMenus(QMenu& soundMenu) {
    soundMenu.addSeparator();
    m_pPlayAction = soundMenu.addAction("Play Sound");
    m_pPlayAction->setObjectName("playSoundAction");
    connect(m_pPlayAction, &QAction::triggered, this, &CFrameSoundController::TogglePlay);
    m_pVolumeAction = soundMenu.addAction("S&ound Volume...");
    m_pVolumeAction->setObjectName("soundVolumeAction");
    m_pVolumeAction->setShortcut(QKeySequence("Alt+Q"));
    connect(m_pVolumeAction, &QAction::triggered, this, &CFrameSoundController::EditVolume);
    QAction* pLoad = soundMenu.addAction("Load Sound File...");
    pLoad->setObjectName("loadSoundAction");
    connect(pLoad, &QAction::triggered, this, &CFrameSoundController::LoadSound);
    QAction* pFit = soundMenu.addAction("Fit Duration to Sound");
    pFit->setObjectName("fitDurationAction");
    connect(pFit, &QAction::triggered, this, &CFrameSoundController::FitDurationToSound);
    QAction* pRemove = soundMenu.addAction("Remove Sound");
    pRemove->setObjectName("removeSoundAction");
    connect(pRemove, &QAction::triggered, this, &CFrameSoundController::RemoveSound);
}

std::optional<std::string> CFrameSoundController::FindSound(const CFrameInfo& frame) const {
    if (!frame.HasSound() || !m_window.HasProject()) {
        return std::nullopt;
    }
    // Example: a project file with no folder part gives an empty folder, and no slash is added to
    // it.
    std::string folder = fs::path(m_window.Project().m_pszFileName).parent_path().string();
    folder = folder.empty() ? folder : folder + "/";
    // Both the relative and the stored name are passed; a missing one becomes an empty string.
    return FindSoundFile(frame.m_pszSoundRel.value_or(""), frame.m_pszSound.value_or(""),
                         SSoundSearch{folder, "", folder});
}

bool CFrameSoundController::PlayOnFramePlayer(const CFrameInfo& owner,
                                              std::optional<int64_t> nStartMs, int32_t nLength,
                                              const SLiveProfile& live, int32_t nVolume) {
    const auto path = FindSound(owner);
    if (!path) {
        return false;
    }
    // The request holds pointers into `live`, so changes made to it are heard while the sound
    // plays. `live` has to outlive the playback, which is why callers pass the controller's own
    // members.
    SPlayRequest request;
    request.absolute = *path;
    request.nStartMs = nStartMs;
    request.nLengthHundredths = nLength;
    request.bLoop = owner.m_bLoopSound != 0;
    request.nVolume = nVolume;
    request.fGain = owner.m_fSoundParamD;
    request.nZeroOffset = owner.m_nSoundParamE;
    request.pBlend = &live.nBlend;
    request.pSilence = &live.nSilence;
    request.pAutoGain = &live.bAutoGain;
    // OnPreviewFrame compares against this so that a sound laid over several frames is not
    // restarted on every frame it covers.
    m_pPlayingOwner = &owner;
    return m_frame.PlaySoundFile(request);
}

void CFrameSoundController::TogglePlay() {
    // A press during this command's own playback stops everything. If the sound has already ended
    // by itself, the press starts it again.
    if (m_bCommandPlaying && m_frame.IsPlaying()) {
        StopAll();
        return;
    }
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !pFrame->HasSound()) {
        return;
    }
    // Stops the preview first so its frame sounds and this one do not overlap.
    m_window.StopPlaying();
    // The live profile is loaded from the frame's sound parameters before the player starts
    // reading it.
    m_frameLive.nBlend = pFrame->m_nSoundParamA;
    m_frameLive.nSilence = pFrame->m_nSoundParamB;
    m_frameLive.bAutoGain = pFrame->m_bAutoGain != 0;
    // No start offset and a length of 0 play the whole sound from its beginning.
    if (!PlayOnFramePlayer(*pFrame, std::nullopt, 0, m_frameLive, pFrame->m_nSoundVolume)) {
        m_window.Prompter().Error(kUnableToOpenSoundText, "Quillo Warning");
        return;
    }
    m_bCommandPlaying = true;
    m_pPlayAction->setText("Stop Playing");
    m_timer.start();
}

// Clearing the owner lets the next preview frame inside a laid-over sound start that sound again.
void CFrameSoundController::StopAll() {
    m_frame.Stop();
    m_background.Stop();
    m_pPlayingOwner = nullptr;
    m_bCommandPlaying = false;
    UpdatePlayText();
}

void CFrameSoundController::UpdatePlayText() {
    // The frame player can finish on its own; a timer tick notices this and clears the command
    // state.
    if (m_bCommandPlaying && !m_frame.IsPlaying()) {
        m_bCommandPlaying = false;
    }
    if (m_pPlayAction != nullptr) {
        m_pPlayAction->setText(m_bCommandPlaying ? "Stop Playing" : "Play Sound");
    }
    if (!m_bCommandPlaying) {
        m_timer.stop();
    }
}

void CFrameSoundController::OnPreviewFrame(const CFrameInfo& frame) {
    // A narration recorded over the preview hears the speaker alone.
    if (m_window.Recording().Narration().Recording()) {
        return;
    }
    const CDemoProject& project = m_window.Project();
    // A frame with its own enabled sound: background sounds go to the background player, all
    // others to the frame player.
    if (frame.HasSound() && frame.m_bPlaySound) {
        if (frame.m_bBackgroundSound) {
            PlayBackground(frame);
            return;
        }
        m_frameLive.nBlend = frame.m_nSoundParamA;
        m_frameLive.nSilence = frame.m_nSoundParamB;
        m_frameLive.bAutoGain = frame.m_bAutoGain != 0;
        // A single-frame sound is cut to the frame's effective duration in 1/100 s. Otherwise 0
        // lets it run to its end, across the frames that follow.
        const int32_t nLength = frame.m_bSingleFrameSound ? project.EffectiveDuration(frame) : 0;
        PlayOnFramePlayer(frame, std::nullopt, nLength, m_frameLive, frame.m_nSoundVolume);
        return;
    }
    // A preview started inside a sound laid over several frames hears it from there.
    const CFrameInfo* pOwner = frame.m_pSyncOwner;
    // Skips a frame that is its own owner, an owner whose sound is already on the frame player,
    // and muted or background owners. Stepping through one sound therefore does not restart it.
    if (pOwner != nullptr && pOwner != &frame && pOwner != m_pPlayingOwner && pOwner->HasSound() &&
        pOwner->m_bPlaySound && !pOwner->m_bBackgroundSound) {
        m_frameLive.nBlend = pOwner->m_nSoundParamA;
        m_frameLive.nSilence = pOwner->m_nSoundParamB;
        m_frameLive.bAutoGain = pOwner->m_bAutoGain != 0;
        // The sync offset counts 1/100 s, so multiplying by 10 gives milliseconds: an offset of
        // 150 starts 1500 ms in.
        PlayOnFramePlayer(*pOwner, int64_t{frame.m_nSyncOffset} * 10, 0, m_frameLive,
                          pOwner->m_nSoundVolume);
    }
}

// Uses its own live profile, so the frame sound's settings and the background's do not overwrite
// each other.
void CFrameSoundController::PlayBackground(const CFrameInfo& frame) {
    const auto path = FindSound(frame);
    if (!path) {
        return;
    }
    m_backgroundLive.nBlend = frame.m_nSoundParamA;
    m_backgroundLive.nSilence = frame.m_nSoundParamB;
    m_backgroundLive.bAutoGain = frame.m_bAutoGain != 0;
    SPlayRequest request;
    request.absolute = *path;
    request.bLoop = frame.m_bLoopSound != 0;
    request.nVolume = frame.m_nSoundVolume;
    request.fGain = frame.m_fSoundParamD;
    request.nZeroOffset = frame.m_nSoundParamE;
    request.pBlend = &m_backgroundLive.nBlend;
    request.pSilence = &m_backgroundLive.nSilence;
    request.pAutoGain = &m_backgroundLive.bAutoGain;
    // While a frame's sound is heard the background goes down to its background level.
    m_background.DuckUnder(
        &m_frame, static_cast<float>(std::clamp(frame.m_nBackgroundVolume, 0, 32768)) / 32768.0f);
    // The duck level is set before playback starts. A background volume of 16384 becomes 0.5, and
    // values outside 0..32768 clamp to 0 or 1.
    m_background.PlaySoundFile(request);
}

IPrompter& CFrameSoundController::Prompter() {
    return m_window.Prompter();
}

// Mutes both players rather than stopping them; unlocking unmutes them.
void CFrameSoundController::OnLockChanged(bool bLocked) {
    m_frame.SetMuted(bLocked);
    m_background.SetMuted(bLocked);
}

// The sync links are snapshotted before the change. The macro then groups the frame edit with a
// command holding that snapshot, so one undo reverses both. The command's callback shows the
// edited frame again when the project still contains it.
void CFrameSoundController::EditSound(const QString& what, CFrameInfo& frame,
                                      const std::function<void(CFrameRecord&)>& change) {
    CEditorController& editor = m_window.Editor();
    std::vector<SSyncLink> links = SnapshotSyncLinks(m_window.Project());
    editor.History().beginMacro(what);
    editor.EditFrame(what, frame, change);
    editor.History().push(
        new CSyncLinksCommand(m_window.Project(), std::move(links), [this, pFrame = &frame] {
            const int64_t nShown = m_window.Project().IndexOf(pFrame);
            // A negative index means the frame is no longer in the project, and nothing is shown.
            if (nShown >= 0) {
                m_window.ShowFrame(static_cast<uint32_t>(nShown));
            }
        }));
    editor.History().endMacro();
}

void CFrameSoundController::LoadSound() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !m_window.HasProject()) {
        return;
    }
    // The preview and this controller's own sound both stop before the file dialog opens.
    m_window.StopPlaying();
    StopAll();
    const auto name = Prompter().AskOpenName({kLoadSoundCaption, "", kSoundFileFilter});
    if (!name) {
        return;
    }
    // A length of 0 or less means the file could not be read; the frame is left unchanged.
    const int64_t nLengthMs = SoundFileDurationMs(*name);
    if (nLengthMs <= 0) {
        Prompter().Error("Unable to open audio file.     ", "Quillo Warning");
        return;
    }
    CDemoProject& project = m_window.Project();
    // Unlike FindSound, this always adds a slash, even to an empty folder.
    const std::string folder = fs::path(project.m_pszFileName).parent_path().string() + "/";
    SRecordedFrameSound sound;
    sound.file = *name;
    sound.relative = projectfile::RelativeName(*name, folder);
    // A profile made for the file before comes with it.
    sound.profile = ReadSoundProfileFile(ProfileFileName(*name)).value_or(SSoundProfile{});
    const CSoundPanel* pPanel = m_window.Editor().SoundPanel();
    // Without a sound panel, the sound is treated as single-frame.
    sound.bSingleFrame = pPanel == nullptr || pPanel->SingleFrameChoice();
    sound.nLengthMs = nLengthMs;
    // The lambda ignores the record and works through AttachRecordedSound, which may also change
    // later frames. EditSound's snapshot covers those changes.
    EditSound("Load Sound", *pFrame,
              [&](CFrameRecord&) { AttachRecordedSound(project, *pFrame, sound); });
}

void CFrameSoundController::RemoveSound() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !pFrame->HasSound()) {
        return;
    }
    m_window.StopPlaying();
    StopAll();
    CDemoProject& project = m_window.Project();
    // Clears every sound field on the frame, then walks the whole frame list. Any frame whose sync
    // owner is this frame loses that link, along with its offset and index, so no frame keeps
    // pointing at the removed sound.
    EditSound("Remove Sound", *pFrame, [&](CFrameRecord& record) {
        record.m_pszSound.reset();
        record.m_pszSoundRel.reset();
        record.m_bPlaySound = 0;
        record.m_bSingleFrameSound = 0;
        record.m_bSyncSound = 0;
        record.m_bSyncCalculated = 0;
        record.m_bBackgroundSound = 0;
        record.m_bLoopSound = 0;
        record.m_nSoundDuration = 0;
        for (CFrameInfo* p = project.FirstFrame(); p != nullptr; p = p->m_pNext) {
            if (p->m_pSyncOwner == pFrame) {
                p->m_pSyncOwner = nullptr;
                p->m_nSyncOffset = 0;
                p->m_nSyncIndex = 0;
            }
        }
    });
}

void CFrameSoundController::FitDurationToSound() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !pFrame->HasSound() || !pFrame->m_bSingleFrameSound) {
        return;
    }
    const auto path = FindSound(*pFrame);
    // A file that is not found gives length 0 and the same error as one that cannot be read.
    const int64_t nLengthMs = path ? SoundFileDurationMs(*path) : 0;
    if (nLengthMs <= 0) {
        Prompter().Error(kUnableToOpenSoundText, "Quillo Warning");
        return;
    }
    // Rounds milliseconds up to hundredths and caps the result at kMaxFrameDuration. Example: 1234
    // ms gives (1234 + 9) / 10 = 124, and 1230 ms gives 123.
    const auto nHundredths =
        static_cast<int32_t>(std::min<int64_t>((nLengthMs + 9) / 10, kMaxFrameDuration));
    // If the duration already matches, no edit and no history step is made.
    if (pFrame->m_nDuration == nHundredths) {
        return;
    }
    m_window.StopPlaying();
    m_window.Editor().EditFrame("Fit Duration", *pFrame, [&](CFrameRecord& record) {
        record.m_nDuration = nHundredths;
        record.m_nUserDuration = nHundredths;
        // Writes the same three fields the duration box sets, so the new duration counts as the
        // user's own.
        record.m_bCustomDuration = 1;
    });
}

// Stops all playback before the dialog, and opens the dialog only when the sound file is found.
void CFrameSoundController::EditVolume() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !m_window.HasProject()) {
        return;
    }
    m_window.StopPlaying();
    StopAll();
    const auto path = FindSound(*pFrame);
    if (!path) {
        m_window.Prompter().Error("Audio file not found.     ", "Quillo Warning");
        return;
    }
    RunSoundVolumeDialog(m_window, *this, *pFrame, *path);
}
