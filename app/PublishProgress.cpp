/*
 * Implements the prompter that a publish worker uses. Open builds a non-modal progress dialog
 * whose parent is the given widget. Updates from the worker reach that dialog only as queued calls
 * onto this object's thread. Questions are handed to the window prompter while the worker blocks
 * until they are answered, but progress updates do not wait. Close may be called any number of
 * times, because the QPointer goes null once the dialog is deleted.
 */
#include "app/PublishProgress.h"

#include <QProgressDialog>
#include <QThread>
#include <algorithm>
#include <optional>

CPublishProgress::CPublishProgress(QWidget& parent, IPrompter& windowPrompter)
    : m_parent(parent), m_windowPrompter(windowPrompter) {}

CPublishProgress::~CPublishProgress() {
    Close();
}

void CPublishProgress::Open() {
    // Closing first means a second Open replaces the earlier window instead of leaving it behind.
    // Resetting the percentage to -1 makes sure the next SetProgress is sent.
    Close();
    m_bCancel = false;
    m_nPercent = -1;
    m_pDialog = new QProgressDialog("Creating Adobe Flash movie", "Cancel", 0, 100, &m_parent);
    m_pDialog->setObjectName("publishProgress");
    m_pDialog->setWindowTitle("Creating Adobe Flash movie");
    // The editor stays responsive, so that "&Stop Create" reaches it, but is disabled.
    m_pDialog->setWindowModality(Qt::NonModal);
    m_pDialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // With these settings the dialog stays open at 100 percent and appears at once, without the
    // usual delay.
    m_pDialog->setAutoClose(false);
    m_pDialog->setAutoReset(false);
    m_pDialog->setMinimumDuration(0);
    m_pDialog->setMinimumWidth(360);
    m_pDialog->setValue(0);
    // Cancel only raises the flag, and the worker reads it through IsCancelled.
    connect(m_pDialog, &QProgressDialog::canceled, this, [this] { m_bCancel = true; });
    m_pDialog->show();
}

void CPublishProgress::Close() {
    if (m_pDialog) {
        m_pDialog->close();
        // The dialog is deleted at once so that the QPointer is null when Close returns. Updates
        // still in the queue then find no dialog.
        delete m_pDialog.data();
    }
}

template <typename F>
auto CPublishProgress::OnWindowThread(F call) {
    // On the window thread the call runs directly, since a blocking queued call from that thread
    // would deadlock.
    if (QThread::currentThread() == thread()) {
        return call();
    }
    // Capturing by reference is sound because the caller waits until the lambda has run. The
    // return type must be default-constructible.
    decltype(call()) result{};
    QMetaObject::invokeMethod(
        this, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

EMsgAnswer CPublishProgress::Message(const SPromptMessage& message) {
    return OnWindowThread([&] { return m_windowPrompter.Message(message); });
}

std::optional<std::string> CPublishProgress::AskSaveName(const SFileRequest& request) {
    return OnWindowThread([&] { return m_windowPrompter.AskSaveName(request); });
}

std::optional<std::string> CPublishProgress::AskOpenName(const SFileRequest& request) {
    return OnWindowThread([&] { return m_windowPrompter.AskOpenName(request); });
}

void CPublishProgress::BeginProgress(std::string_view caption) {
    // Set here so that a SetProgress(0) straight after is dropped, since the queued lambda already
    // shows 0.
    m_nPercent = 0;
    QMetaObject::invokeMethod(
        this,
        [this, text = QString::fromUtf8(caption.data(), qsizetype(caption.size()))] {
            if (m_pDialog) {
                m_pDialog->setLabelText(text);
                m_pDialog->setWindowTitle(text);
                m_pDialog->setValue(0);
            }
        },
        Qt::QueuedConnection);
}

void CPublishProgress::SetProgress(int percent) {
    // Only changes travel to the window, so that a long walk does not flood its queue.
    if (m_nPercent.exchange(percent) == percent) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, percent] {
            if (m_pDialog) {
                // Out-of-range values are clamped for display, so -5 shows as 0 and 130 as 100.
                m_pDialog->setValue(std::clamp(percent, 0, 100));
            }
        },
        Qt::QueuedConnection);
}
