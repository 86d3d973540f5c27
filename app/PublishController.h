// Publishing from the editor: "Create &Options...", "Create &Demo" (which reads "&Stop Create"
// while a publish runs), "C&reate excerpt" and "&Export Settings...". A publish runs on the
// publisher's worker thread with its own compositor, while the progress window shows and editing
// is disabled; when it ends a window says what it wrote, where and how large, or gives its error
// text, and the window title gives the movie's size.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "publish/PublishResults.h"

class CFrameCompositor;
class IWindowHost;
class CMoviePublisher;
class CPublishOptionsDialog;
class CPublishProgress;
class QDialog;
class QAction;
class QMenu;
struct SPublishOptions;

class CPublishController : public QObject {
    Q_OBJECT
public:
    explicit CPublishController(IWindowHost& window);
    ~CPublishController() override;

    // Adds the entries to `fileMenu` before `pBefore`.
    void BuildMenus(QMenu& fileMenu, QAction* pBefore);

    bool Publishing() const;
    // Whether the program may close now: not while a publish runs ("Publishing in progress.").
    bool AllowClose();
    // The session ends: a running publish is cancelled and waited for.
    void StopForExit();

    void CreateDemo();
    void CreateExcerpt();
    void CreateWithOptions();
    void ExportSettings();
    void StopCreate();

    // Where a publish of the open project writes: beside it, under its name.
    std::string OutputBase() const;
    // The options as they are stored now, and storing changed ones.
    SPublishOptions CurrentOptions() const;
    void StoreOptions(const SPublishOptions& options);

    const SPublishResults& LastResults() const { return m_results; }
    CPublishProgress& Progress() { return *m_pProgress; }
    CPublishOptionsDialog* OptionsDialog() const;
    // The window title with the size of the last published movie, when it is known.
    static QString TitleWithSize(const QString& title, int64_t sizeKB);

signals:
    void Finished();

private:
    // Opens the options; accepted, they are stored and, with `publish`, a publish starts.
    void ShowOptions(bool publish);
    // Shows "Publishing in progress." when a publish runs.
    bool RefuseWhilePublishing();
    void Start(uint32_t firstFrame);
    void OnFinished();
    // Opens the window that says what the ended publish wrote, or why it wrote nothing.
    void ShowResult();
    // Takes the results of the ended run and gives the editor back.
    void EndRun();
    void SetEditing(bool enabled);
    void UpdateCreateEntry();

    IWindowHost& m_window;
    std::unique_ptr<CPublishProgress> m_pProgress;
    std::unique_ptr<CFrameCompositor> m_pCompositor;
    std::unique_ptr<CMoviePublisher> m_pPublisher;
    SPublishResults m_results;
    QPointer<CPublishOptionsDialog> m_pDialog;
    QPointer<QDialog> m_pResult;
    std::unique_ptr<SPublishOptions> m_pOptions;  // what the open dialog edits
    QAction* m_pCreate = nullptr;
    std::vector<QAction*> m_entries;
    // The menu that holds the entries stays usable while a publish runs.
    QMenu* m_pFileMenu = nullptr;
    std::vector<QPointer<QAction>> m_disabled;
};
