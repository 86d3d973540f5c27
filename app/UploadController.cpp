/*
 * Publish and QuickPublish find the stored target and password. AskSettings opens a non-modal
 * settings dialog; when it is accepted, the target and password are stored and Start is called.
 * Start collects the published files, adds the always-trusted fingerprints, shows a progress
 * dialog and runs a CUploader on m_worker. The worker reaches this object only through m_bCancel
 * and queued invokeMethod calls to ShowProgress and OnFinished. OnFinished joins the thread,
 * removes the dialog, re-enables both actions and reports the result. For an untrusted server with
 * a fingerprint it goes to AskTrust instead, which may call Start again with that fingerprint
 * added.
 */
#include "app/UploadController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <cstdio>

#include "app/PublishController.h"
#include "app/UploadDialog.h"
#include "app/WindowHost.h"
#include "platform/DesktopSecretStore.h"
#include "platform/Prompter.h"
#include "project/model/DemoProject.h"
#include "publish/upload/TrustedServers.h"
#include "publish/upload/UploadFiles.h"
#include "settings/SettingsFiles.h"

namespace {

// Decimal megabytes with one decimal place, so 2 500 000 bytes gives "2.5 MB".
QString Megabytes(std::uint64_t bytes) {
    return QString::number(double(bytes) / 1e6, 'f', 1) + " MB";
}

}  // namespace

CUploadController::CUploadController(IWindowHost& window) : m_window(window) {}

// Cancelling and joining here keeps the worker from outliving the object whose members its
// callbacks use.
CUploadController::~CUploadController() {
    StopForExit();
}

// Start and OnFinished dereference m_pPublish and m_pQuick unchecked, so this must run before any
// upload can start.
void CUploadController::BuildMenus(QMenu& fileMenu, QAction* pBefore) {
    m_pPublish = new QAction("&Publish...", &fileMenu);
    m_pPublish->setObjectName("uploadPublish");
    fileMenu.insertAction(pBefore, m_pPublish);
    connect(m_pPublish, &QAction::triggered, this, &CUploadController::Publish);
    m_pQuick = new QAction("&Quick Publish", &fileMenu);
    m_pQuick->setObjectName("uploadQuick");
    m_pQuick->setShortcut(QKeySequence("Ctrl+P"));
    fileMenu.insertAction(pBefore, m_pQuick);
    connect(m_pQuick, &QAction::triggered, this, &CUploadController::QuickPublish);
}

// The project's own target wins. Only when it names no host does the user's settings block supply
// one, so a project without a target gets the last one stored anywhere.
CUploadTarget CUploadController::StoredTarget() const {
    const CUploadTarget inProject = LoadUploadTarget(m_window.Project().m_Settings.m_block);
    return inProject.m_strHost.empty() ? LoadUploadTarget(m_window.Settings().m_state.m_block)
                                       : inProject;
}

// The target goes into both blocks. Comparing the project block with its copy marks the project
// modified only on a real change, so publishing again with the same settings leaves it clean.
void CUploadController::StoreTarget(const CUploadTarget& target) {
    CSettingsBlock& block = m_window.Project().m_Settings.m_block;
    const CSettingsBlock before = block;
    StoreUploadTarget(target, block);
    StoreUploadTarget(target, m_window.Settings().m_state.m_block);
    if (!(before == block)) {
        m_window.MarkModified();
    }
}

// The session store is asked first, so a password typed during this run beats the key ring;
// finding none gives an empty string.
std::string CUploadController::StoredPassword(const CUploadTarget& target) const {
    const std::string account = UploadAccount(target);
    if (auto password = SessionSecretStore().Lookup(account)) {
        return *password;
    }
    return PasswordStore().Lookup(account).value_or("");
}

void CUploadController::AskSettings(const CUploadTarget& target, const std::string& password) {
    // m_pAsking is a QPointer that goes null once the open dialog deletes itself on close, so a
    // request made while one is open is dropped rather than stacking a second dialog.
    if (m_pAsking) {
        return;
    }
    ISecretStore& store = PasswordStore();
    // The box starts ticked only when the store persists and already holds a password for this
    // account.
    const bool remembered = store.IsPersistent() && store.Lookup(UploadAccount(target));
    auto* pDialog =
        new CUploadDialog(target, password, remembered, store.IsPersistent(), &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(pDialog, &QDialog::finished, this, [this, pDialog](int result) {
        // finished also fires on Cancel. Quick Publish can start an upload while this dialog is
        // open, so an accept that arrives then is ignored.
        if (result != QDialog::Accepted || Uploading()) {
            return;
        }
        const CUploadTarget chosen = pDialog->Target();
        const std::string password = pDialog->Password();
        const std::string account = UploadAccount(chosen);
        // The session store always gets the password, so StoredPassword finds it for Quick Publish
        // later in this run even when it is not remembered.
        SessionSecretStore().Store(account, password);
        ISecretStore& store = PasswordStore();
        // Unticking Remember removes any kept password, so the key ring follows the box.
        if (store.IsPersistent()) {
            if (pDialog->Remember()) {
                store.Store(account, password);
            } else {
                store.Forget(account);
            }
        }
        StoreTarget(chosen);
        Start(chosen, password, {});
    });
    m_pAsking = pDialog;
    pDialog->open();
}

void CUploadController::Publish() {
    if (!m_window.HasProject() || Uploading()) {
        return;
    }
    const CUploadTarget target = StoredTarget();
    AskSettings(target, StoredPassword(target));
}

void CUploadController::QuickPublish() {
    if (!m_window.HasProject() || Uploading()) {
        return;
    }
    const CUploadTarget target = StoredTarget();
    // An empty host means no server has been stored yet, so the settings are shown instead.
    if (target.m_strHost.empty()) {
        AskSettings(target, StoredPassword(target));
        return;
    }
    Start(target, StoredPassword(target), {});
}

void CUploadController::Start(const CUploadTarget& target, const std::string& password,
                              SUploadTrust trust) {
    std::string why;
    const auto files = PublishedUploadFiles(m_window.Publish().OutputBase(), target.m_nFiles, why);
    // An empty list comes with the reason in `why`, which is shown as the error.
    if (files.empty()) {
        m_window.Prompter().Message({why, "Quillo Error", EMsgIcon::Error});
        return;
    }
    // Stored fingerprints are added to those passed in, so one trusted once by AskTrust and those
    // trusted always both reach the uploader.
    const CTrustedServers trusted(m_window.Settings().Folder().File(CTrustedServers::kFileName));
    for (const std::string& f : trusted.For(target)) {
        trust.fingerprints.push_back(f);
    }

    m_bCancel = false;
    // The range 0 to 1000 gives steps of a tenth of a percent; ShowProgress maps the bytes onto
    // it.
    m_pProgress =
        new QProgressDialog("Connecting to " + QString::fromStdString(UploadDisplayUrl(target)),
                            "Cancel", 0, 1000, &m_window.Widget());
    m_pProgress->setObjectName("uploadProgress");
    m_pProgress->setWindowTitle("Uploading the demo");
    m_pProgress->setWindowFlags(m_pProgress->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // With auto close and reset off, reaching 1000 neither hides nor resets the dialog; OnFinished
    // removes it. A minimum duration of 0 shows it at once.
    m_pProgress->setAutoClose(false);
    m_pProgress->setAutoReset(false);
    m_pProgress->setMinimumDuration(0);
    m_pProgress->setMinimumWidth(420);
    m_pProgress->setValue(0);
    // Cancel only sets the flag; the dialog stays until the worker returns and OnFinished removes
    // it.
    connect(m_pProgress, &QProgressDialog::canceled, this, [this] { m_bCancel = true; });
    m_pProgress->show();
    m_pPublish->setEnabled(false);
    m_pQuick->setEnabled(false);

    // Target, password, trust and files are copied into the lambda, so the worker works on its own
    // data. The progress and result calls are queued to this object's thread.
    m_worker = std::thread([this, target, password, trust, files] {
        CUploader uploader(target, password, trust);
        uploader.SetCancel([this] { return m_bCancel.load(); });
        uploader.SetProgress([this](const SUploadProgress& p) {
            QMetaObject::invokeMethod(this, [this, p] { ShowProgress(p); });
        });
        const SUploadResult result = uploader.Upload(files);
        QMetaObject::invokeMethod(this, [this, target, password, trust, result] {
            OnFinished(target, password, trust, result);
        });
    });
}

void CUploadController::ShowProgress(const SUploadProgress& p) {
    if (!m_pProgress) {
        return;
    }
    QString text = "Sending " + QString::fromStdString(p.strFile) + "\n" + Megabytes(p.nFileDone) +
                   " of " + Megabytes(p.nFileSize) + "   (" + Megabytes(p.nTotalDone) + " of " +
                   Megabytes(p.nTotalSize) + " in all)";
    // The rate line appears only when a rate is known. A negative time left is omitted; otherwise
    // it is rounded, so 12.6 seconds shows "13 s left".
    if (p.fBytesPerSecond > 0) {
        text += "\n" + Megabytes(std::uint64_t(p.fBytesPerSecond)) + "/s";
        if (p.fSecondsLeft >= 0) {
            text += ", " + QString::number(int(p.fSecondsLeft + 0.5)) + " s left";
        }
    }
    m_pProgress->setLabelText(text);
    if (p.nTotalSize > 0) {
        // The product is taken in 64 bits before dividing, so 250 000 of 1 000 000 bytes gives
        // 250. A zero total leaves the bar alone.
        m_pProgress->setValue(int(1000 * p.nTotalDone / p.nTotalSize));
    }
}

void CUploadController::OnFinished(const CUploadTarget& target, const std::string& password,
                                   SUploadTrust trust, const SUploadResult& result) {
    // The worker posts this call as its last step, so the join returns promptly. It makes
    // Uploading() false before any message or restart.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (m_pProgress) {
        m_pProgress->close();
        // Deleting at once nulls the QPointer, so a late progress call finds no dialog and is
        // ignored.
        delete m_pProgress.data();
    }
    m_pPublish->setEnabled(true);
    m_pQuick->setEnabled(true);
    emit Finished();

    // An untrusted result without a fingerprint falls through to the plain error message.
    if (result.nError == EUploadError::NotTrusted && !result.strFingerprint.empty()) {
        AskTrust(target, password, std::move(trust), result);
        return;
    }
    if (result.nError == EUploadError::Cancelled) {
        m_window.Prompter().Message({"The upload was cancelled. Quick Publish sends the rest.",
                                     "Quillo Warning", EMsgIcon::Information});
        return;
    }
    if (result.nError != EUploadError::None) {
        m_window.Prompter().Message({result.strMessage, "Quillo Error", EMsgIcon::Error});
        return;
    }
    // snprintf truncates the text at 511 characters if the address is very long.
    char text[512];
    std::snprintf(text, sizeof text, "Uploaded %zu files to %s (%zu were already there).",
                  result.sent.size(), UploadDisplayUrl(target).c_str(), result.skipped.size());
    m_window.Prompter().Message({text, "Quillo", EMsgIcon::Information});
}

void CUploadController::AskTrust(const CUploadTarget& target, const std::string& password,
                                 SUploadTrust trust, const SUploadResult& result) {
    // The same guard as AskSettings: with a dialog already open, the question is dropped and the
    // upload is not retried.
    if (m_pAsking) {
        return;
    }
    auto* pBox = new QMessageBox(QMessageBox::Warning, "Quillo Warning",
                                 QString::fromStdString(result.strMessage), QMessageBox::NoButton,
                                 &m_window.Widget());
    pBox->setObjectName("uploadTrust");
    pBox->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* pOnce = pBox->addButton("Trust &Once", QMessageBox::AcceptRole);
    QPushButton* pAlways = pBox->addButton("Trust &Always", QMessageBox::AcceptRole);
    pBox->addButton(QMessageBox::Cancel);
    const std::string fingerprint = result.strFingerprint;
    connect(pBox, &QMessageBox::buttonClicked, this,
            [this, pOnce, pAlways, target, password, trust, fingerprint](QAbstractButton* pButton) {
                // Cancel, or closing the box, returns here without starting again.
                if (pButton != pOnce && pButton != pAlways) {
                    return;
                }
                // Trust Always writes the fingerprint to the trusted servers file, where Start
                // finds it on later uploads; Trust Once only adds it to this retry's trust.
                if (pButton == pAlways) {
                    const CTrustedServers trusted(
                        m_window.Settings().Folder().File(CTrustedServers::kFileName));
                    trusted.Add(target, fingerprint);
                }
                SUploadTrust more = trust;
                more.fingerprints.push_back(fingerprint);
                // Started once the question has closed.
                QMetaObject::invokeMethod(
                    this, [this, target, password, more] { Start(target, password, more); },
                    Qt::QueuedConnection);
            });
    m_pAsking = pBox;
    pBox->open();
}

// The join waits until the uploader notices the flag and returns.
void CUploadController::StopForExit() {
    m_bCancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}
