// The prompter a publish worker talks through: the progress window (caption, percentage and a
// cancel button) lives on the user-interface thread and is fed through queued calls, the cancel
// flag is shared, and messages and file names are asked on the user-interface thread through the
// window's own prompter while the worker waits.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <atomic>

#include "platform/Prompter.h"

class QWidget;

class CPublishProgress : public QObject, public IPrompter {
    Q_OBJECT
public:
    CPublishProgress(QWidget& parent, IPrompter& windowPrompter);
    ~CPublishProgress() override;

    // Shows the window for a new run with its cancel flag cleared.
    void Open();
    // Closes the window; what the worker still sends is dropped.
    void Close();
    void Cancel() { m_bCancel = true; }
    QProgressDialog* Window() const { return m_pDialog; }

    EMsgAnswer Message(const SPromptMessage& message) override;
    std::optional<std::string> AskSaveName(const SFileRequest& request) override;
    std::optional<std::string> AskOpenName(const SFileRequest& request) override;
    void BeginProgress(std::string_view caption) override;
    void SetProgress(int percent) override;
    bool IsCancelled() override { return m_bCancel; }
    void EndProgress() override {}

private:
    // Runs `call` on the user-interface thread and waits for it.
    template <typename F>
    auto OnWindowThread(F call);

    QWidget& m_parent;
    IPrompter& m_windowPrompter;
    QPointer<QProgressDialog> m_pDialog;
    std::atomic<bool> m_bCancel{false};
    std::atomic<int> m_nPercent{-1};
};
