#include "app/FrameDurationControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "project/model/DemoProject.h"
#include "project/ops/TimingData.h"

namespace {

constexpr const char* kWaits = "Waits for a click";

QString Hundredths(int32_t n) {
    return QString::asprintf("%d.%02d s", n / 100, n % 100);
}

// The movie stops on such a frame until its hotspot is clicked.
bool WaitsForClick(const CFrameInfo& frame) {
    return frame.HotspotWaitsForClick() && frame.m_nDuration == 0;
}

}  // namespace

void CFrameDurationControls::Build(QHBoxLayout& row, QWidget* pParent) {
    m_pLabel = new QLabel(pParent);
    m_pLabel->setObjectName("durationText");
    row.addWidget(m_pLabel);
    row.addStretch(1);
    row.addWidget(new QLabel("Frame duration (1/100 s):", pParent));
    m_pEdit = new QSpinBox(pParent);
    m_pEdit->setObjectName("frameDuration");
    m_pEdit->setRange(0, kMaxFrameDuration);
    connect(m_pEdit, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_bUpdating) {
            emit DurationChosen(value);
        }
    });
    row.addWidget(m_pEdit);
}

QString CFrameDurationControls::DurationText(const CDemoProject& project,
                                             const CFrameInfo* pFrame) {
    if (pFrame == nullptr) {
        return {};
    }
    if (WaitsForClick(*pFrame)) {
        return kWaits;
    }
    return "Duration " + Hundredths(project.EffectiveDuration(*pFrame));
}

void CFrameDurationControls::Show(const CDemoProject& project, const CFrameInfo* pFrame) {
    m_pLabel->setText(DurationText(project, pFrame));
    if (pFrame == nullptr) {
        return;
    }
    m_bUpdating = true;
    // 0 is the frame's own time: its recorded (or sound's) length, or, with a hotspot that
    // holds the movie, no time at all.
    m_pEdit->setSpecialValueText(WaitsForClick(*pFrame) ? kWaits : "As recorded");
    m_pEdit->setValue(pFrame->m_nDuration);
    m_bUpdating = false;
}
