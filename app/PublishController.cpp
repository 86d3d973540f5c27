/*
 * Runs publishing from the editor's File menu. The entries lead to Start, which builds a second
 * compositor and a CMoviePublisher over the open project, opens the progress window and disables
 * editing. The publisher's finish callback is queued back onto this object's thread as OnFinished.
 * OnFinished calls EndRun to collect the results, free the publisher and its compositor and
 * re-enable the disabled actions, then shows the result window or the error. While m_pPublisher is
 * set, a publish counts as running: RefuseWhilePublishing blocks the options dialogs and a second
 * start, and the create entry becomes a stop.
 */
#include "app/PublishController.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

#include "app/PublishOptionsDialog.h"
#include "app/PublishProgress.h"
#include "app/PublishResultWindow.h"
#include "app/WindowHost.h"
#include "platform/Prompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/DemoProject.h"
#include "project/stream/FrameCompositor.h"
#include "publish/MoviePublisher.h"
#include "publish/package/PublishedPage.h"
#include "settings/ControlScheme.h"
#include "settings/PublishOptions.h"
#include "settings/SettingsFiles.h"

namespace {

// The create entry's two texts. SetEditing switches between them, so one action both starts and
// stops a publish.
constexpr const char* kCreateText = "Create &Demo";
constexpr const char* kStopText = "&Stop Create";
// Movies larger than this many kilobytes are shown in megabytes by TitleWithSize.
constexpr int64_t kLargestKB = 9999;

// Creates an action owned by the menu, names it, gives it its shortcut and inserts it before
// pBefore. A null pBefore appends it, as QMenu::insertAction does.
QAction* AddEntry(QMenu& menu, QAction* pBefore, const char* text, const char* key,
                  const char* name) {
    auto* pAction = new QAction(text, &menu);
    pAction->setObjectName(name);
    pAction->setShortcut(QKeySequence(key));
    menu.insertAction(pBefore, pAction);
    return pAction;
}

}  // namespace

CPublishController::CPublishController(IWindowHost& window)
    : m_window(window),
      m_pProgress(std::make_unique<CPublishProgress>(window.Widget(), window.Prompter())) {}

CPublishController::~CPublishController() {
    StopForExit();
}

// The four entries are each inserted before pBefore, so they keep this order. m_entries remembers
// them so that SetEditing leaves them enabled during a publish.
void CPublishController::BuildMenus(QMenu& fileMenu, QAction* pBefore) {
    m_pFileMenu = &fileMenu;
    QAction* pOptions = AddEntry(fileMenu, pBefore, "Create &Options...", "Alt+O", "createOptions");
    connect(pOptions, &QAction::triggered, this, &CPublishController::CreateWithOptions);
    m_pCreate = AddEntry(fileMenu, pBefore, kCreateText, "Ctrl+D", "createDemo");
    // It stops a running publish, whose progress window may have the focus.
    m_pCreate->setShortcutContext(Qt::ApplicationShortcut);
    // The one shortcut starts or stops, depending on whether a publisher exists at the moment it
    // fires.
    connect(m_pCreate, &QAction::triggered, this,
            [this] { Publishing() ? StopCreate() : CreateDemo(); });
    QAction* pExcerpt = AddEntry(fileMenu, pBefore, "C&reate excerpt", "Alt+A", "createExcerpt");
    connect(pExcerpt, &QAction::triggered, this, &CPublishController::CreateExcerpt);
    // Alt+F opens the File menu, so the export settings have a key of their own.
    QAction* pExport =
        AddEntry(fileMenu, pBefore, "&Export Settings...", "Alt+U", "exportSettings");
    connect(pExport, &QAction::triggered, this, &CPublishController::ExportSettings);
    m_entries = {pOptions, m_pCreate, pExcerpt, pExport};
}

// A publish counts as running from Start until EndRun resets the publisher, including while its
// queued OnFinished is still pending.
bool CPublishController::Publishing() const {
    return m_pPublisher != nullptr;
}

// Returns true, after the warning, when a publish runs. Every caller returns at once on true.
bool CPublishController::RefuseWhilePublishing() {
    if (!Publishing()) {
        return false;
    }
    m_window.Prompter().Message({CMoviePublisher::kBusyText, "Quillo Warning", EMsgIcon::Warning});
    return true;
}

bool CPublishController::AllowClose() {
    return !RefuseWhilePublishing();
}

// Does nothing when no publish runs, so the destructor may call it after a normal finish.
void CPublishController::StopForExit() {
    if (!Publishing()) {
        return;
    }
    StopCreate();
    // The worker may be waiting for a message box of this thread, so events go on meanwhile.
    while (m_pPublisher->IsRunning()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // EndRun is called directly here. An OnFinished queued by the worker that arrives later finds
    // no publisher and returns.
    EndRun();
}

// The worker is joined before its results are read. The publisher is destroyed before the
// compositor it was built over, and editing comes back last.
void CPublishController::EndRun() {
    m_pPublisher->Wait();
    m_results = m_pPublisher->Results();
    m_pPublisher.reset();
    m_pCompositor.reset();
    m_pProgress->Close();
    SetEditing(true);
}

void CPublishController::CreateDemo() {
    Start(0);
}

// An excerpt starts at the frame the editor shows, where CreateDemo starts at frame 0.
void CPublishController::CreateExcerpt() {
    Start(m_window.ShownFrame());
}

void CPublishController::CreateWithOptions() {
    if (!RefuseWhilePublishing()) {
        ShowOptions(true);
    }
}

void CPublishController::ExportSettings() {
    if (!RefuseWhilePublishing()) {
        ShowOptions(false);
    }
}

void CPublishController::StopCreate() {
    m_pProgress->Cancel();
    if (m_pPublisher) {
        m_pPublisher->Cancel();
    }
}

std::string CPublishController::OutputBase() const {
    return DefaultOutputBase(m_window.Project().m_pszFileName);
}

// Built in layers: first the project's stored publish settings, then the display size from the
// project's width and height, then the program-wide settings and state. The build number comes
// from the last publish's results.
SPublishOptions CPublishController::CurrentOptions() const {
    SPublishOptions options;
    const CDemoProject& project = m_window.Project();
    const CSettingsFiles& files = m_window.Settings();
    ApplyProjectPublishSettings(project.m_Settings, options.settings);
    ApplyDisplaySize(project.m_Settings, project.m_nWidth, project.m_nHeight, options.settings);
    ApplyProgramPublishSettings(files.m_settings, files.m_state, options.settings);
    options.display = StoredDisplaySize(project.m_Settings);
    options.sound = project.m_Settings.m_block.m_sound;
    options.settings.m_nBuildNumber = m_results.nBuildNumber;
    return options;
}

void CPublishController::StoreOptions(const SPublishOptions& options) {
    CProjectSettings& stored = m_window.Project().m_Settings;
    // The stored form of options is fuller than what a project may hold (defaults are written
    // out), so the options are compared with the current ones stored the same way: only what
    // the user changed modifies the project.
    auto storedAs = [&stored](const SPublishOptions& o) {
        CProjectSettings s = stored;
        s.m_block.m_sound = o.sound;
        StoreProjectPublishSettings(o.settings, s);
        StoreDisplaySize(o.display, s);
        return s;
    };
    const CProjectSettings changed = storedAs(options);
    const bool bChanged = !(changed == storedAs(CurrentOptions()));
    CSettingsFiles& files = m_window.Settings();
    // Program-wide settings are written whether or not anything changed. Only a project change
    // marks the project modified and redraws the shown frame with the new cursor look.
    StoreProgramPublishSettings(options.settings, files.m_settings, files.m_state);
    if (bChanged) {
        stored = changed;
        m_window.MarkModified();
        m_window.UpdateCursorLook();
        m_window.ShowFrame(m_window.ShownFrame());
    }
}

CPublishOptionsDialog* CPublishController::OptionsDialog() const {
    return m_pDialog;
}

void CPublishController::ShowOptions(bool publish) {
    // Only one options dialog at a time. m_pDialog is a QPointer, so it becomes null once the
    // dialog deletes itself on close, and a new one may then open.
    if (!m_window.HasProject() || m_pDialog) {
        return;
    }
    // The dialog edits this copy. It stays alive in the controller until the next ShowOptions
    // replaces it, so the finished handler can still read it.
    m_pOptions = std::make_unique<SPublishOptions>(CurrentOptions());
    const std::string name =
        std::filesystem::path(m_window.Project().m_pszFileName).stem().string();
    m_pDialog = new CPublishOptionsDialog(
        *m_pOptions, m_window.Prompter(),
        m_window.Settings().Folder().File(CControlSchemeList::kFileName), name, &m_window.Widget());
    m_pDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Accepted with publish true, the newly stored options feed a whole-movie publish from frame
    // 0.
    connect(m_pDialog, &QDialog::finished, this, [this, publish](int result) {
        if (result != QDialog::Accepted) {
            return;
        }
        StoreOptions(*m_pOptions);
        if (publish) {
            Start(0);
        }
    });
    m_pDialog->open();
}

void CPublishController::Start(uint32_t firstFrame) {
    if (!m_window.HasProject()) {
        return;
    }
    if (RefuseWhilePublishing()) {
        return;
    }
    CDemoProject& project = m_window.Project();
    m_window.ShowFrame(m_window.ShownFrame());
    SPublishOptions options = CurrentOptions();
    // Only the first frame differs between a demo and an excerpt.
    options.settings.m_nFirstFrame = firstFrame;
    // The publish walks the frames with a compositor of its own, so the editor's picture stays.
    m_pCompositor = std::make_unique<CFrameCompositor>(project);
    m_pCompositor->SetSources(m_window.File().StreamSources());
    RegisterFollowingPictures(project, *m_pCompositor);
    // The new compositor copies the editor's drawing options and is then marked as producing
    // output.
    m_pCompositor->Options() = m_window.Compositor()->Options();
    m_pCompositor->Options().bOutputRunning = true;
    m_pPublisher = std::make_unique<CMoviePublisher>(project, *m_pCompositor, *m_pProgress);
    m_pPublisher->Settings() = options.settings;
    if (m_pResult) {
        m_pResult->close();
    }
    m_pProgress->Open();
    SetEditing(false);
    // The callback runs on the worker thread, so it only queues OnFinished onto this object's
    // thread. The results are read there, through EndRun.
    m_pPublisher->Start(OutputBase(), [this](const SPublishResults&) {
        QMetaObject::invokeMethod(this, &CPublishController::OnFinished, Qt::QueuedConnection);
    });
}

// Returns early when StopForExit has already ended the run.
void CPublishController::OnFinished() {
    if (!m_pPublisher) {
        return;
    }
    EndRun();
    // The title is refreshed even after a cancel. A negative size removes the size suffix.
    m_window.Widget().setWindowTitle(
        TitleWithSize(m_window.Widget().windowTitle(), m_results.nSizeKB));
    // A finished publish shows its result window. A cancelled one shows its error text if it has
    // any, and otherwise nothing.
    if (!m_results.bCancelled) {
        ShowResult();
    } else if (!m_results.strError.empty()) {
        m_window.Prompter().Message({m_results.strError, "Quillo Error", EMsgIcon::Error});
    }
    emit Finished();
}

void CPublishController::ShowResult() {
    const std::string outBase = OutputBase();
    auto* pResult = new CPublishResultWindow(m_results, outBase, &m_window.Widget());
    pResult->setAttribute(Qt::WA_DeleteOnClose);
    connect(pResult, &CPublishResultWindow::ShowDemoRequested, &m_window.Widget(),
            [this] { m_window.ShowDemo(); });
    connect(pResult, &CPublishResultWindow::OpenFolderRequested, this, [this, outBase] {
        const QString folder = QString::fromStdString(
            std::filesystem::absolute(std::filesystem::path(outBase)).parent_path().string());
        // Opens the folder that holds the output base with xdg-open. If the process cannot be
        // started, a warning is shown instead.
        if (!QProcess::startDetached("xdg-open", {folder})) {
            m_window.Prompter().Warning("Unable to open the folder " + folder.toStdString(),
                                        "Quillo Warning");
        }
    });
    // Kept so that the next Start can close it.
    m_pResult = pResult;
    pResult->show();
}

void CPublishController::SetEditing(bool enabled) {
    if (enabled) {
        // QPointer entries let actions deleted during the publish be skipped.
        for (const QPointer<QAction>& pAction : m_disabled) {
            if (pAction) {
                pAction->setEnabled(true);
            }
        }
        m_disabled.clear();
    } else {
        // Every command but the menu that holds the create entries waits for the publish; the
        // entries themselves stop it or say that it runs.
        for (QAction* pAction : m_window.Widget().findChildren<QAction*>()) {
            const bool entry =
                std::find(m_entries.begin(), m_entries.end(), pAction) != m_entries.end();
            // Only actions that were enabled are disabled and remembered, so re-enabling restores
            // exactly those and leaves already-disabled ones alone.
            if (!entry && pAction->menu() != m_pFileMenu && pAction->isEnabled()) {
                pAction->setEnabled(false);
                m_disabled.emplace_back(pAction);
            }
        }
    }
    if (QWidget* pCentral = m_window.Widget().centralWidget()) {
        pCentral->setEnabled(enabled);
    }
    m_pCreate->setText(enabled ? kCreateText : kStopText);
}

// Any earlier size suffix is stripped first, so repeated publishes never stack suffixes. For
// example, 20000 KB exceeds 9999 and gives " - Size = 19 MB" (20000/1024 in integers), while 500
// gives " - Size = 500 KB".
QString CPublishController::TitleWithSize(const QString& title, int64_t sizeKB) {
    QString plain = title;
    plain.remove(QRegularExpression(" - Size = \\d+ [KM]B$"));
    if (sizeKB < 0) {
        return plain;
    }
    if (sizeKB > kLargestKB) {
        return plain + QString(" - Size = %1 MB").arg(sizeKB / 1024);
    }
    return plain + QString(" - Size = %1 KB").arg(sizeKB);
}
