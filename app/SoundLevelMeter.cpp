/*
 * Polls the level source every 50 ms, clamps the value to 0 ... 255 and repaints only when it
 * changed. The paint draws a bar of proportional width on black.
 */
#include "app/SoundLevelMeter.h"

#include <QPainter>
#include <algorithm>

CSoundLevelMeter::CSoundLevelMeter(std::function<int()> level, QWidget* pParent)
    : QWidget(pParent), m_level(std::move(level)) {
    setObjectName("soundLevelMeter");
    setMinimumSize(120, 14);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // An empty function reads as silence.
        const int level = std::clamp(m_level ? m_level() : 0, 0, 255);
        if (level != m_nLevel) {
            m_nLevel = level;
            update();
        }
    });
    m_timer.start(50);
}

void CSoundLevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_nLevel > 250) {
        p.fillRect(rect(), Qt::red);
        return;
    }
    // E.g. a width of 220 at level 128 gives 220 * 128 / 255 = 110 pixels.
    const int width = rect().width() * m_nLevel / 255;
    const QColor colour = m_nLevel < 160   ? QColor(0, 200, 0)
                          : m_nLevel < 220 ? QColor(230, 200, 0)
                                           : QColor(230, 80, 0);
    p.fillRect(QRect(0, 0, width, rect().height()), colour);
}
