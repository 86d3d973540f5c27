/*
 * Builds a tool window that stays on top, never takes the focus from the recorded application and
 * holds one level meter. It is sized to the meter and placed 8 pixels inside the primary screen's
 * bottom right.
 */
#include "app/SoundMonitor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/SoundLevelMeter.h"

CSoundMonitor::CSoundMonitor(std::function<int()> level)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("soundMonitor");
    setWindowTitle("Sound monitor");
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    m_pMeter = new CSoundLevelMeter(std::move(level), this);
    pLayout->addWidget(m_pMeter);
    // The size is settled first, because the position below is computed from width() and height().
    adjustSize();
    // In the bottom right corner of the screen, where it hides the least of a recording.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect area = pScreen->availableGeometry();
        move(area.right() - width() - 8, area.bottom() - height() - 8);
    }
}

int CSoundMonitor::Level() const {
    return m_pMeter->Level();
}
