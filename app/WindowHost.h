// What the desktop program's controllers need from the main window: the open project and its
// shown frame, the user's answers, the settings, and each other. The controllers know only this,
// not the window's widgets; the main window implements it and owns them all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "project/file/Recovery.h"
#include "recording/RecorderWindow.h"

class CCaptureController;
class CDemoProject;
class CEditorController;
class CFrameCompositor;
class CFrameInfo;
class COutsideEditController;
class CProjectFile;
class CPreviewEvents;
class CPublishController;
class CRecordingController;
class CSettingsFiles;
class IPrompter;
class QMainWindow;
struct SCommandLine;

// The dialogs that tests answer without a person; empty members show the real dialogs.
struct SMainWindowHooks {
    std::function<bool(SRecoveryOptions&)> askRecoveryOptions;
    std::function<ELeftoverChoice(const std::string& name)> askLeftover;
    std::function<EStopAnswer()> askStop;
};

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    // The window as a widget: the parent of dialogs, the owner of the menu and status bars.
    virtual QMainWindow& Widget() = 0;
    virtual CSettingsFiles& Settings() = 0;
    virtual bool SaveSettings() = 0;
    virtual IPrompter& Prompter() = 0;
    virtual const SCommandLine& CommandLine() const = 0;
    virtual const SMainWindowHooks& Hooks() const = 0;
    // A problem that does not stop the program, shown in the window while it runs.
    virtual void AddNotice(const std::string& text) = 0;

    // The open project.
    virtual bool HasProject() const = 0;
    virtual CDemoProject& Project() = 0;
    // The open project's file and its frames' compositor; only while HasProject().
    virtual CProjectFile& File() = 0;
    virtual CFrameCompositor* Compositor() const = 0;
    virtual bool OpenProject(const std::string& fileName) = 0;
    virtual void MarkModified() = 0;
    // The open project was saved under another name and is now that file.
    virtual void SavedAs() = 0;
    virtual void AddRecent(const std::string& path) = 0;
    // Serves the project's published page and opens it in the default browser.
    virtual void ShowDemo() = 0;
    // Closes the window and asks for a fresh instance with `args` once it has closed.
    virtual void RestartWith(std::vector<std::string> args) = 0;
    // A recording ended without being saved: the program's exit status says so.
    virtual void MarkRecordingUnsaved() = 0;

    // The shown frame.
    virtual uint32_t ShownFrame() const = 0;
    virtual CFrameInfo* ShownFrameRecord() const = 0;
    virtual void ShowFrame(uint32_t nIndex) = 0;
    // Draws the shown frame's overlays again; its picture is kept.
    virtual void RedrawOverlays() = 0;
    // The frame list changed under the compositor: it takes it in again.
    virtual void ReloadFrames() = 0;
    virtual void UpdateCursorLook() = 0;
    // The preview: playing the frames from the shown one on, and what it shows as it plays.
    virtual bool Playing() const = 0;
    virtual void Play() = 0;
    virtual void StopPlaying() = 0;
    virtual CPreviewEvents& PreviewEvents() = 0;
    // The recording controller gives the keyboard back to "Start Recording" when it ends.
    virtual void FocusRecordButton() = 0;

    // The other controllers.
    virtual CCaptureController& Capture() = 0;
    virtual CEditorController& Editor() = 0;
    virtual COutsideEditController& OutsideEdit() = 0;
    virtual CPublishController& Publish() = 0;
    virtual CRecordingController& Recording() = 0;
};
