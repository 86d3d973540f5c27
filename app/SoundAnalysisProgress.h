// The "Analyzing sound file" window of a recorded sound's analysis: it opens at the analysis'
// first progress report (an analysis that neither normalises nor removes noise reports none),
// shows the percentage, and its Cancel makes the analysis fail.
#pragma once

#include <QPointer>
#include <QProgressDialog>

#include "sound/NoiseReducer.h"

class QWidget;

inline constexpr const char* kAnalyzingSoundCaption = "Analyzing sound file";

class CSoundAnalysisProgress {
public:
    explicit CSoundAnalysisProgress(QWidget* pParent) : m_pParent(pParent) {}
    ~CSoundAnalysisProgress();
    CSoundAnalysisProgress(const CSoundAnalysisProgress&) = delete;
    CSoundAnalysisProgress& operator=(const CSoundAnalysisProgress&) = delete;

    // The progress callback the analysis is given; it lives as long as this object.
    AnalysisProgressFn Callback();

private:
    bool Report(int nPercent);

    QWidget* m_pParent;
    QPointer<QProgressDialog> m_pDialog;
};
