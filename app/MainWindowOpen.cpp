// Opening projects: from the command line, the open dialog and the recent files, recovering
// damaged files and leftover captures, and the recent files in the File menu.
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "app/MainWindow.h"
#include "app/ProjectOpsController.h"
#include "app/RecordingController.h"
#include "app/RecoveryDialog.h"
#include "platform/DiskSpace.h"
#include "platform/Prompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "settings/SettingsFiles.h"

namespace fs = std::filesystem;

namespace {

// Caption shared by the error messages of opening, recovery and recent files.
constexpr const char* kFileError = "File Error";
constexpr const char* kReadOnly =
    "Quillo project file has read only permission.    \nProject cannot be opened for editing.    ";
constexpr const char* kAskRecover =
    "Unable to open Quillo project file.    \nWould you like to try recovering this file?    ";
// Lowercases only the text's characters and compares them with `end` as given, so `end` must be
// written in lower case. For example, "Movie.TMP" against ".tmp" matches, and a text shorter than
// `end` is false at once.
bool EndsWithNoCase(const std::string& text, std::string_view end) {
    if (text.size() < end.size()) {
        return false;
    }
    for (size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            end[i]) {
            return false;
        }
    }
    return true;
}

// True only when the file opens, all 11 bytes are read and they equal the signature. A missing
// file or one shorter than 11 bytes gives false, because gcount then falls short.
bool StartsWithSignature(const std::string& path) {
    char head[11] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::string_view(head, sizeof head) == "Quillomatic";
}

}  // namespace

// The project is opened before the recording is started, so when the command line asks for both,
// the project's open comes first.
void CMainWindow::RunCommandLine() {
    if (m_commandLine.projectFile) {
        OpenProject(*m_commandLine.projectFile);
    }
    if (m_commandLine.recordFile) {
        m_pRecording->StartRecording();
    }
}

void CMainWindow::OfferLeftovers() {
    // Each candidate name is put to the hook when the hooks supply one, and otherwise to the
    // dialog. An accepted leftover is recovered as a raw capture.
    OfferLeftoverRecovery(
        m_settings.m_settings.m_strTempDirectory,
        [this](const std::string& name) {
            return m_hooks.askLeftover ? m_hooks.askLeftover(name) : AskLeftoverChoice(this, name);
        },
        [this](const std::string& path) { return RecoverFile(path, true); });
}

// Returns true only when the recovery report says the result was saved. The extra-compression
// choice comes from the program state, and the options are asked through the hook or the dialog.
bool CMainWindow::RecoverFile(const std::string& path, bool bRawCapture) {
    CRecovery recovery(m_prompter, m_settings.m_settings.m_strTempDirectory);
    SRecoveryRequest request;
    request.fileName = path;
    request.bRawCapture = bRawCapture;
    request.bZlibOption = m_settings.m_state.m_bExtraCompression != 0;
    request.askOptions = [this](SRecoveryOptions& options) {
        return m_hooks.askRecoveryOptions ? m_hooks.askRecoveryOptions(options)
                                          : AskRecoveryOptions(this, options);
    };
    request.saveHooks.freeSpace = FreeDiskSpace;
    request.saveHooks.addRecentFile = [this](const std::string& name) { AddRecent(name); };
    const SRecoveryReport report = recovery.Recover(request);
    if (report.result != ERecoverResult::Saved) {
        return false;
    }
    // A recovered raw capture is opened here only if no project is open yet. Otherwise it stays
    // saved on disk and is not opened.
    if (!bRawCapture) {
        // The damaged project's instance is replaced by one that opens the recovered project.
        RestartWith({report.savedFile});
    } else if (!m_bHasProject) {
        OpenProject(report.savedFile);
    }
    return true;
}

void CMainWindow::RecoverChosen() {
    auto name = m_prompter.AskOpenName({"Recover Quillo movie...",
                                        m_settings.m_state.m_strLastProjectFolder,
                                        "Quillo files (*.lumo *.tmp);;All files (*)"});
    if (name) {
        // A file counts as a raw capture when its name ends in ".tmp" in any case or when its
        // contents begin with the signature, so a renamed capture is still recovered as one.
        RecoverFile(*name, EndsWithNoCase(*name, ".tmp") || StartsWithSignature(*name));
    }
}

void CMainWindow::ChooseAndOpen() {
    auto name =
        m_prompter.AskOpenName({"Open", m_settings.m_state.m_strLastProjectFolder, kProjectFilter});
    if (!name) {
        return;
    }
    // Names ending in "tmp" are recovered as captures, other names that do not end in "lumo" go to
    // video import, and only "lumo" names are opened as projects. Case is ignored throughout.
    if (EndsWithNoCase(*name, "tmp")) {
        RecoverFile(*name, true);
    } else if (!EndsWithNoCase(*name, "lumo")) {
        m_pProjectOps->ImportVideoFile(*name);
    } else {
        OpenProject(*name);
    }
}

bool CMainWindow::OpenProject(const std::string& fileName) {
    // The window keeps one project for its life, so false here means nothing was opened in this
    // instance.
    if (m_bHasProject) {
        // The fresh instance gets only a file it can read.
        if (::access(fileName.c_str(), R_OK) != 0) {
            m_prompter.Error("Unable to open Quillo    ", kFileError);
        } else {
            RestartWith({fileName});
        }
        return false;
    }
    std::string name = fileName;
    // Each round builds a fresh CProjectFile over the same project object. Only a No answer
    // followed by a chosen name goes round again; every other failure path returns false.
    while (true) {
        SProjectFileHooks hooks = m_settings.ProjectFileHooks();
        hooks.freeSpace = FreeDiskSpace;
        hooks.addRecentFile = [this](const std::string& n) { AddRecent(n); };
        hooks.askRecordingSize = [this](int32_t& width, int32_t& height) {
            AskRecordingSize(this, width, height);
        };
        auto pFile = std::make_unique<CProjectFile>(*m_pProject, m_prompter, hooks);
        if (pFile->Open(name)) {
            m_pFile = std::move(pFile);
            // Records the project's own file name after Open, rather than the name that was asked
            // for.
            AddRecent(m_pProject->m_pszFileName);
            m_settings.m_state.m_strLastProjectFolder = ProjectFolder();
            ShowProject();
            return true;
        }
        const EOpenFailure failure = pFile->OpenFailure();
        // A file from a later version is not offered for recovery.
        if (failure == EOpenFailure::LaterVersion) {
            return false;
        }
        if (!fs::exists(name)) {
            // Nothing to recover from a file that is not there.
            m_prompter.Error("Unable to open Quillo    ", kFileError);
            return false;
        }
        // A file without write permission is refused with the read-only message instead of the
        // recovery offer.
        if (::access(name.c_str(), W_OK) != 0) {
            m_prompter.Error(kReadOnly, kFileError);
            return false;
        }
        const EMsgAnswer answer = m_prompter.Message(
            {kAskRecover, kFileError, EMsgIcon::Error, EMsgButtons::YesNoCancel, EMsgAnswer::Yes});
        if (answer == EMsgAnswer::Yes) {
            RecoverFile(name, false);
            return false;
        }
        // Cancel, or any answer other than Yes or No, ends the attempt.
        if (answer != EMsgAnswer::No) {
            return false;
        }
        auto chosen = m_prompter.AskOpenName(
            {"Open", m_settings.m_state.m_strLastProjectFolder, kProjectFilter});
        if (!chosen) {
            return false;
        }
        name = *chosen;
    }
}

void CMainWindow::AddRecent(const std::string& path) {
    m_recent.Add(path);
    FillRecentFiles();
}

void CMainWindow::FillRecentFiles() {
    // deleteLater hands the deletion to the event loop, so an action that is still delivering its
    // triggered signal is not destroyed under it.
    for (QAction* pAction : m_recentActions) {
        m_pFileMenu->removeAction(pAction);
        pAction->deleteLater();
    }
    m_recentActions.clear();
    const std::string current = m_bHasProject ? m_pProject->m_pszFileName : std::string();
    QAction* pBefore = nullptr;
    const auto actions = m_pFileMenu->actions();
    // pBefore becomes the action just after the recent separator. The bound i + 1 < size keeps
    // actions[i + 1] valid. If the separator is last or absent, pBefore stays null and
    // insertAction appends the entries at the menu's end.
    for (qsizetype i = 0; i + 1 < actions.size(); ++i) {
        if (actions[i] == m_pRecentSeparator) {
            pBefore = actions[i + 1];
        }
    }
    for (const SRecentMenuEntry& entry : m_recent.MenuEntries(current)) {
        auto* pAction = new QAction(QString::fromStdString(entry.label), m_pFileMenu);
        // The object name is "File" plus the command number plus one, so command 0 gives "File1".
        pAction->setObjectName(QString("File%1").arg(entry.nCommand + 1));
        const std::string path = entry.path;
        // The path is copied into the lambda so that it outlives the loop's entry.
        connect(pAction, &QAction::triggered, this, [this, path] { OpenRecent(path); });
        m_pFileMenu->insertAction(pBefore, pAction);
        m_recentActions.push_back(pAction);
    }
}

void CMainWindow::OpenRecent(const std::string& path) {
    // An unreadable entry is reported, and nothing else is changed.
    if (::access(path.c_str(), R_OK) != 0) {
        m_prompter.Error("Unable to open Quillo    ", kFileError);
        return;
    }
    m_recent.Add(path);
    // The folder is stored with a trailing slash.
    m_settings.m_state.m_strLastProjectFolder = fs::path(path).parent_path().string() + "/";
    if (m_bHasProject) {
        RestartWith({path});
        return;
    }
    // Opening waits for a zero-delay timer, so this handler returns first. The window is hidden
    // meanwhile and shown again whether or not the open succeeds.
    hide();
    QTimer::singleShot(0, this, [this, path] {
        OpenProject(path);
        show();
    });
}
