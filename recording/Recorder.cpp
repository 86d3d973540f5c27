/*
 * Runs one screen recording from start to saved project. StartRecording prepares the window and
 * grabber and calls StartTicking, which begins capture. Hotkeys are posted to the window and
 * handled in OnRecorderCommand, where m_bStarted, m_bBusy, m_bStopping and m_bFinished decide
 * whether a command acts or beeps. A stop ends ticking, takes a final capture tick and then either
 * saves straight away, when a preset file is set, or asks the user in a loop. The SaveStep result
 * then leads to AfterSave, Discard or CloseKeepingCaptureFiles, and each of these sets
 * m_bFinished.
 */
#include "recording/Recorder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/DiskSpace.h"
#include "project/file/Recovery.h"
#include "project/model/Chapter.h"
#include "project/model/DemoProject.h"
#include "recording/ScreenGrabber.h"

namespace {

// An empty path is treated as unreadable without calling access(), which checks read permission on
// the path.
bool Readable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

// The title is built in ASCII and widened one char at a time into UTF-16, so nChapter 3 gives
// u"Chapter 3".
void MarkRecordedChapter(CFrameInfo& frame, int nChapter) {
    const std::string title = "Chapter " + std::to_string(nChapter);
    CChapter::Set(frame, std::u16string(title.begin(), title.end()));
}

CRecorder::CRecorder(const SRecorderServices& services, SRecorderSetup setup)
    : m_project(services.project),
      m_window(services.window),
      m_tray(services.tray),
      m_prompter(services.prompter),
      m_events(services.events),
      m_flags(services.flags),
      m_pInput(services.pInput),
      m_narration(services.narration),
      m_setup(std::move(setup)) {}

// Does nothing a second time or without a grabber. The temp dir and free space are given to the
// grabber before capture begins. The capture rect is the frame's window rect shrunk by kBorder on
// every side: with a border of 4, a 400x300 window at (100,50) gives (104,54,392,292).
void CRecorder::StartRecording() {
    if (m_bStarted || m_pGrabber == nullptr) {
        return;
    }
    m_window.PrepareRecording(m_setup);
    m_window.ShowHint(EHint::Recording);
    m_pGrabber->SetTempDir(m_setup.tempDir);
    m_pGrabber->SetFreeSpace(FreeDiskBytes(m_setup.tempDir));
    m_bStarted = true;
    if (ICaptureFrame* pFrame = m_setup.pFrame) {
        pFrame->SetRecordingLook(false);
        const SScreenRect r = pFrame->WindowRect();
        const int b = ICaptureFrame::kBorder;
        m_pGrabber->SetCaptureRect({r.x + b, r.y + b, r.width - 2 * b, r.height - 2 * b});
    }
    if (m_setup.bHidden) {
        m_window.HideWindow();
    } else {
        m_window.MinimiseToTray();
        ShowStateIcon();
    }
    if (m_setup.bActiveWindow && m_setup.pFrame != nullptr) {
        m_setup.pFrame->RaiseTrackedWindow();
    }
    StartTicking();
}

// Shared with the resume-after-stop path. The frame is hidden only when panning without a tracked
// active window. Auto events already queued are drained before sampling starts, so none from
// before this point reach the capture.
void CRecorder::StartTicking() {
    if (ICaptureFrame* pFrame = m_setup.pFrame) {
        pFrame->StopTracking();
        if (m_setup.bPan && !m_setup.bActiveWindow) {
            pFrame->HideFrame();
        }
    }
    m_flags.restart = true;
    StartInput();
    m_events.DrainAutoEvents();
    m_pGrabber->BeginSampling();
    m_pGrabber->StartCapture();
}

// m_bInputActive holds the result of Start, so a failed start is tried again on the next
// StartTicking, and a running input is not started twice.
void CRecorder::StartInput() {
    if (!m_bInputActive && m_pInput != nullptr) {
        m_bInputActive = m_pInput->Start();
    }
}

void CRecorder::OnRecorderCommand(int code) {
    switch (code) {
        case kHotkeyStop:
            if (m_bStarted) {
                StopRecording(false);
            } else {
                m_window.Beep();
                m_window.FocusStartButton();
            }
            return;
        case kHotkeyPause:
            // The pause key also starts the recording when none has started; while saving,
            // stopping or finished it only beeps.
            if (m_bBusy || m_bStopping || m_bFinished) {
                m_window.Beep();
            } else if (!m_bStarted) {
                // A recording never writes into a project that is open in the editor.
                if (m_window.EditorOpen()) {
                    m_window.Beep();
                } else {
                    StartRecording();
                }
            } else if (!m_flags.paused.load()) {
                Pause();
            } else {
                Resume();
            }
            return;
        case kHotkeyChapter:
            MarkChapter();
            return;
        case kHotkeyTray:
            if (m_bBusy) {
                m_window.Beep();
                return;
            }
            // The tray preference flips even when not running, and it is applied at the next
            // ShowStateIcon.
            m_bTrayVisible = !m_bTrayVisible;
            if (Running()) {
                ShowStateIcon();
            }
            return;
        default:
            m_window.Beep();
            return;
    }
}

void CRecorder::OnUserMessage(int code) {
    if (!Running()) {
        return;
    }
    if (code == kUserStop) {
        StopRecording(false);
    } else if (code == kUserDiskFull) {
        StopRecording(true);
    }
}

// Sets the snapshot flag first, then routes through the pause command when paused or not started.
// That command starts or resumes the recording, so the snapshot is taken by a running capture.
void CRecorder::OnPrintScreen() {
    if (m_bBusy || m_bStopping || m_bFinished || (!m_bStarted && m_window.EditorOpen())) {
        m_window.Beep();
        return;
    }
    m_flags.snapshot = true;
    if (m_flags.paused.load() || !m_bStarted) {
        OnRecorderCommand(kHotkeyPause);
    }
}

void CRecorder::OnHotKey(EHotKey key) {
    // Keys that match no case leave code at 0, which OnRecorderCommand answers with a beep. The
    // command is posted, so it runs later on the window's thread rather than inside the key
    // handler.
    int code = 0;
    switch (key) {
        case EHotKey::Snapshot:
            OnPrintScreen();
            return;
        case EHotKey::Stop:
            code = kHotkeyStop;
            break;
        case EHotKey::Pause:
            code = kHotkeyPause;
            break;
        case EHotKey::Chapter:
            code = kHotkeyChapter;
            break;
        case EHotKey::Hide:
            code = kHotkeyTray;
            break;
    }
    m_window.Post([this, code] { OnRecorderCommand(code); });
}

void CRecorder::Pause() {
    m_flags.paused = true;
    ShowStateIcon();
    if (m_setup.pFrame != nullptr) {
        m_setup.pFrame->SetRecordingLook(true);
    }
}

// With narration, restart is set before the narration resumes. The capture origin is then read
// again from the frame's current position, and paused is cleared only after queued auto events are
// drained.
void CRecorder::Resume() {
    if (m_narration.Recording()) {
        m_flags.restart = true;
        m_narration.Resume();
    }
    if (m_setup.pFrame != nullptr) {
        m_setup.pFrame->SetRecordingLook(false);
    }
    TakeOriginFromFrame();
    m_events.DrainAutoEvents();
    m_flags.paused = false;
    ShowStateIcon();
}

void CRecorder::MarkChapter() {
    CFrameInfo* pFrame = m_project.LastFrame();
    // Before the first frame there is nothing to head.
    if (!m_bStarted || m_bBusy || m_bStopping || m_bFinished || pFrame == nullptr) {
        m_window.Beep();
        return;
    }
    m_window.PlaySnapshotSound();
    // The pre-increment numbers the first chapter 1.
    MarkRecordedChapter(*pFrame, ++m_nChapters);
}

// No icon shows when the tray is turned off, the recorder is hidden or nothing is running;
// otherwise it shows the paused or recording icon from the shared flag.
void CRecorder::ShowStateIcon() {
    if (!m_bTrayVisible || m_setup.bHidden || !Running()) {
        m_tray.Show(ETrayIcon::None);
    } else {
        m_tray.Show(m_flags.paused.load() ? ETrayIcon::Paused : ETrayIcon::Recording);
    }
}

void CRecorder::TakeOriginFromFrame() {
    if (m_setup.pFrame != nullptr && m_pGrabber != nullptr) {
        const SScreenRect r = m_setup.pFrame->WindowRect();
        m_pGrabber->SetCaptureOrigin(r.x + ICaptureFrame::kBorder, r.y + ICaptureFrame::kBorder);
    }
}

void CRecorder::PostStop(EStopReason reason) {
    // The final tick of a stop asks again; the stop under way already answers it.
    if (m_bStopping) {
        return;
    }
    // Any reason other than DiskFull is posted as a plain user stop.
    const int code = reason == EStopReason::DiskFull ? kUserDiskFull : kUserStop;
    m_window.Post([this, code] { OnUserMessage(code); });
}

void CRecorder::PostPauseCommand() {
    m_window.Post([this] { OnRecorderCommand(kHotkeyPause); });
}

// The flag is ignored; the icon is taken from m_flags.paused.
void CRecorder::ShowPaused(bool) {
    ShowStateIcon();
}

// Shared by stop, close and session end. It stops the sampler thread, the timer and the input, and
// clears m_bInputActive so StartInput can start input again.
void CRecorder::StopTicking() {
    m_pGrabber->Sampler().StopThread();
    m_window.KillTimer();
    if (m_pInput != nullptr) {
        m_pInput->Stop();
    }
    m_bInputActive = false;
}

void CRecorder::CloseMainWindow() {
    m_bFinished = true;
    StopTicking();
    m_tray.Show(ETrayIcon::None);
    m_window.CloseProgram();
}

void CRecorder::StopRecording(bool bDiskFull) {
    if (m_bStopping || !Running()) {
        return;
    }
    // m_bStopping is set before anything else, so a PostStop from the final tick below is ignored.
    m_bStopping = true;
    StopTicking();
    // The stop key is the program's, not a key press of the recorded work.
    m_events.KeyDown().Wait(0);
    m_events.KeyUp().Wait(0);
    if (m_setup.pFrame != nullptr) {
        m_setup.pFrame->SetRecordingLook(false);
    }
    if (m_narration.Recording()) {
        m_narration.Pause();
    }
    // The final tick is taken with narration already paused, and only after ticking has stopped.
    m_pGrabber->OnCaptureTick(true);
    TakeOriginFromFrame();
    if (bDiskFull) {
        m_bDiskFull = true;
        m_prompter.Warning(kDiskFullText, kDiskFullCaption);
    }
    // With a preset file no dialog is shown: a failed save keeps the capture files and closes.
    if (m_setup.presetFile) {
        if (SaveStep() == ESaveResult::Saved) {
            AfterSave();
        } else {
            // Nothing is lost: the capture files stay for recovery.
            CloseKeepingCaptureFiles();
        }
        return;
    }
    // Each answer either returns or breaks, and a break shows the stop dialog again; for example,
    // declining the discard question brings it back.
    for (;;) {
        switch (m_window.AskStop()) {
            case EStopAnswer::ContinueRecording:
                // Undoes the stop: input, the paused flag, m_bStopping and the icon are restored
                // before ticking starts again.
                StartInput();
                m_flags.paused = false;
                m_bStopping = false;
                ShowStateIcon();
                StartTicking();
                return;
            case EStopAnswer::NewRecording:
                if (m_prompter.Message({kDiscardText, kDiscardCaption, EMsgIcon::Warning,
                                        EMsgButtons::YesNo, EMsgAnswer::No}) == EMsgAnswer::Yes) {
                    Discard();
                    m_window.StartNewInstance();
                    return;
                }
                break;
            case EStopAnswer::Exit:
                // Yes saves first: NotSaved returns to the dialog, Unwritten keeps the capture
                // files, Saved closes, and GaveUp discards and then closes. No discards at once.
                if (m_prompter.Message({kSaveBeforeExitText, "Quillo", EMsgIcon::Warning,
                                        EMsgButtons::YesNo, EMsgAnswer::Yes}) == EMsgAnswer::Yes) {
                    const ESaveResult result = SaveStep();
                    if (result == ESaveResult::NotSaved) {
                        break;
                    }
                    if (result == ESaveResult::Unwritten) {
                        CloseKeepingCaptureFiles();
                        return;
                    }
                    if (result == ESaveResult::Saved) {
                        m_bFinished = true;
                        m_tray.Show(ETrayIcon::None);
                    } else {
                        Discard();
                    }
                    m_window.CloseProgram();
                    return;
                }
                Discard();
                m_window.CloseProgram();
                return;
            case EStopAnswer::StopAndSave: {
                // NotSaved falls through to the break, so the stop dialog is shown again.
                const ESaveResult result = SaveStep();
                if (result == ESaveResult::Saved) {
                    AfterSave();
                    return;
                }
                if (result == ESaveResult::GaveUp) {
                    Discard();
                    m_window.StartNewInstance();
                    return;
                }
                if (result == ESaveResult::Unwritten) {
                    CloseKeepingCaptureFiles();
                    return;
                }
                break;
            }
        }
    }
}

// Hides the capture frame and keeps the window on top during the save. Unwritten means the sync
// failed on a write but the data file can still be read. Saved stops the stream. NotSaved means
// both capture files are still readable, so the user may retry. Any other outcome gives GaveUp.
CRecorder::ESaveResult CRecorder::SaveStep() {
    CCaptureStream& stream = m_pGrabber->Stream();
    SCaptureFiles files;
    // The capture frame would stand over the save dialog; it comes back if the stop dialog does.
    if (m_setup.pFrame != nullptr) {
        m_setup.pFrame->HideFrame();
    }
    m_window.SetOnTop(true);
    const bool bSynced = stream.Sync(files);
    if (!bSynced && stream.WriteFailed() && Readable(files.dataPath)) {
        m_window.SetOnTop(false);
        return ESaveResult::Unwritten;
    }
    bool bSaved = false;
    if (bSynced) {
        // The hooks are copied, so filling in the default freeSpace leaves m_setup untouched.
        SProjectFileHooks hooks = m_setup.saveHooks;
        if (!hooks.freeSpace) {
            hooks.freeSpace = FreeDiskSpace;
        }
        CProjectFile file(m_project, m_prompter, hooks);
        bSaved = file.SaveNewRecording(files, m_setup.presetFile);
    } else {
        m_prompter.Error("Unable to open temporary capture file.", "Quillo Error");
    }
    m_window.SetOnTop(false);
    if (bSaved) {
        SCaptureFiles closed;
        stream.Stop(closed);
        return ESaveResult::Saved;
    }
    if (bSynced && Readable(files.dataPath) && Readable(files.indexPath)) {
        // The frame comes back unless it was hidden for panning in StartTicking.
        if (m_setup.pFrame != nullptr && !(m_setup.bPan && !m_setup.bActiveWindow)) {
            m_setup.pFrame->ShowFrame();
        }
        return ESaveResult::NotSaved;
    }
    return ESaveResult::GaveUp;
}

void CRecorder::AfterSave() {
    m_bFinished = true;
    m_bStopping = false;
    if (!m_setup.bHidden) {
        m_window.RestoreWindow();
    }
    m_tray.Show(ETrayIcon::None);
    // The project's file name is read after the save, so it names the file just written.
    const std::string name = m_project.m_pszFileName;
    if (!m_window.OpenRecordedProject(name)) {
        m_prompter.Error(kCannotOpenCapturedText, "Quillo");
        m_window.CloseProgram();
        return;
    }
    // A preset recording that should not go on to the editor finishes the narration, resets the
    // Save event and closes.
    if (m_setup.presetFile && !m_setup.bContinueToEditor) {
        m_narration.Finish();
        m_events.Save().Reset();
        m_window.CloseProgram();
        return;
    }
    m_window.ShowHint(EHint::Creating);
}

// Ends without saving: the frame is hidden, the stream and narration are discarded and settings
// are saved.
void CRecorder::Discard() {
    m_bFinished = true;
    m_tray.Show(ETrayIcon::None);
    if (m_setup.pFrame != nullptr) {
        m_setup.pFrame->HideFrame();
    }
    m_pGrabber->Stream().Discard();
    m_narration.Discard();
    m_window.SaveSettings();
}

// Both paths are read before the stream stops and are passed to Stop, so the caller receives the
// names of the files left on disk.
SCaptureFiles CRecorder::KeepCaptureFiles() {
    m_bFinished = true;
    m_tray.Show(ETrayIcon::None);
    CCaptureStream& stream = m_pGrabber->Stream();
    SCaptureFiles files;
    files.dataPath = stream.DataPath();
    files.indexPath = stream.IndexPath();
    stream.Stop(files);
    return files;
}

// Warns only when the data file is still readable, and closes without saving either way.
void CRecorder::CloseKeepingCaptureFiles() {
    const SCaptureFiles files = KeepCaptureFiles();
    if (Readable(files.dataPath)) {
        std::error_code ec;
        // Recovery is offered at the next start only when the data file lies in leftoverDir.
        // Passing the error_code makes equivalent return false instead of throwing when a path
        // cannot be checked.
        const bool bOffered =
            !m_setup.leftoverDir.empty() &&
            std::filesystem::equivalent(std::filesystem::path(files.dataPath).parent_path(),
                                        m_setup.leftoverDir, ec);
        std::string text = m_bDiskFull ? "Disk full - the recording could not be saved.    \n"
                                       : "The recording could not be saved.    \n";
        text += "What was recorded is kept in the capture files\n" + files.dataPath + "\n" +
                files.indexPath + "\n\n";
        text += bOffered ? "Quillo offers to recover them when it next starts, or run\n"
                         : "To make a project of them, run\n";
        text += RecoverCommand(files.dataPath);
        m_prompter.Warning(text, m_bDiskFull ? kDiskFullCaption : "Quillo Warning");
    }
    m_window.CloseProgramUnsaved();
}

// For an ending session, a preset file goes through the normal stop and save. Otherwise no dialog
// is shown: ticking stops, a final tick is taken and the capture files are kept as they are.
void CRecorder::EndSession() {
    if (!Running() || m_bStopping) {
        return;
    }
    if (m_setup.presetFile) {
        StopRecording(false);
        return;
    }
    m_bStopping = true;
    StopTicking();
    m_pGrabber->OnCaptureTick(true);
    KeepCaptureFiles();
}
