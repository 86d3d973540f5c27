// "&Publish..." and "&Quick Publish" (Ctrl+P): the files of the last publish go to the server
// of the upload settings on a worker thread, while a progress window shows the file, the bytes,
// the rate and the time left, and can cancel. A server whose certificate or host key is not
// trusted is shown with its fingerprint, to be trusted once or always.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "publish/upload/Uploader.h"

class IWindowHost;
class QAction;
class QDialog;
class QMenu;
class QProgressDialog;

class CUploadController : public QObject {
    Q_OBJECT
public:
    explicit CUploadController(IWindowHost& window);
    ~CUploadController() override;

    // Adds the entries to `fileMenu` before `pBefore`.
    void BuildMenus(QMenu& fileMenu, QAction* pBefore);

    bool Uploading() const { return m_worker.joinable(); }
    // Shows the settings, then uploads.
    void Publish();
    // Uploads with the stored settings; shows them first when they name no server.
    void QuickPublish();
    // Cancels a running upload and waits for it.
    void StopForExit();

signals:
    void Finished();

private:
    CUploadTarget StoredTarget() const;
    void StoreTarget(const CUploadTarget& target);
    std::string StoredPassword(const CUploadTarget& target) const;
    // Opens the settings; accepted, they are kept and the upload starts.
    void AskSettings(const CUploadTarget& target, const std::string& password);
    // Asks whether to trust the server the result names; trusted, the upload starts again.
    void AskTrust(const CUploadTarget& target, const std::string& password, SUploadTrust trust,
                  const SUploadResult& result);
    void Start(const CUploadTarget& target, const std::string& password, SUploadTrust trust);
    void ShowProgress(const SUploadProgress& progress);
    void OnFinished(const CUploadTarget& target, const std::string& password, SUploadTrust trust,
                    const SUploadResult& result);

    IWindowHost& m_window;
    std::thread m_worker;
    std::atomic<bool> m_bCancel{false};
    QPointer<QProgressDialog> m_pProgress;
    QPointer<QDialog> m_pAsking;  // the settings or the trust question, while one is open
    QAction* m_pPublish = nullptr;
    QAction* m_pQuick = nullptr;
};
