/*
 * Opens a window-modal progress dialog lazily at the first report and updates it with each
 * percentage. Its Cancel becomes a false return that stops the analysis.
 */
#include "app/SoundAnalysisProgress.h"

#include <QCoreApplication>

CSoundAnalysisProgress::~CSoundAnalysisProgress() {
    // The QPointer is null if the dialog was already destroyed with its parent, and deleting null
    // does nothing.
    delete m_pDialog;
}

AnalysisProgressFn CSoundAnalysisProgress::Callback() {
    return [this](int nPercent) { return Report(nPercent); };
}

bool CSoundAnalysisProgress::Report(int nPercent) {
    if (m_pDialog.isNull()) {
        m_pDialog = new QProgressDialog(kAnalyzingSoundCaption, "Cancel", 0, 100, m_pParent);
        m_pDialog->setObjectName("soundAnalysisProgress");
        m_pDialog->setWindowTitle(kAnalyzingSoundCaption);
        m_pDialog->setWindowModality(Qt::WindowModal);
        // With auto close and reset off, reaching 100 neither hides nor resets the dialog, so
        // wasCanceled stays readable.
        m_pDialog->setAutoClose(false);
        m_pDialog->setAutoReset(false);
        m_pDialog->setMinimumDuration(0);
    }
    m_pDialog->setValue(nPercent);
    // The analysis runs on this thread: the window is drawn and its Cancel read between steps.
    QCoreApplication::processEvents();
    return !m_pDialog->wasCanceled();
}
