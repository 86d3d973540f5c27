/*
 * Polls the window every 50 ms until it is visible and either has a frame that differs from its
 * client geometry or a second has passed since it was first seen visible. It then shrinks and
 * moves the window once, so that its whole frame lies in its screen's available area, and stops
 * polling. The timer is a child of the window and deletes itself after the fit. The shared clock
 * keeps the first-visible time between ticks.
 */
#include "app/ScreenFit.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

constexpr int kPollMs = 50;
constexpr int kWaitForFrameMs = 1000;

void FitFrame(QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // The frame's extra size over the client area; it is zero until the window manager adds a
    // frame.
    const QSize decoration = frame.size() - inner.size();
    // The minimum size is applied after the bound, so a minimum larger than the area wins.
    const QSize size =
        inner.size().boundedTo(area.size() - decoration).expandedTo(window.minimumSize());
    const QSize outer = size + decoration;
    // The max keeps the upper bound no lower than the lower one, as std::clamp needs; e.g. area
    // left 0, width 1920, outer width 800, frame left 1500 gives clamp(1500, 0, 1120) = 1120.
    const int x = std::clamp(frame.left(), area.left(),
                             std::max(area.left(), area.left() + area.width() - outer.width()));
    const int y = std::clamp(frame.top(), area.top(),
                             std::max(area.top(), area.top() + area.height() - outer.height()));
    if (size != inner.size()) {
        window.resize(size);
    }
    if (QPoint(x, y) != frame.topLeft()) {
        // A window's position is its frame's.
        window.move(x, y);
    }
}

}  // namespace

void KeepFramedOnScreen(QWidget& window) {
    auto* pTimer = new QTimer(&window);
    auto pClock = std::make_shared<QElapsedTimer>();
    pTimer->setInterval(kPollMs);
    QObject::connect(pTimer, &QTimer::timeout, &window, [&window, pTimer, pClock] {
        if (!window.isVisible()) {
            return;
        }
        if (!pClock->isValid()) {
            pClock->start();
        }
        // Equal geometries mean there is no frame yet, so the fit waits, but only up to
        // kWaitForFrameMs after the window was first seen visible.
        if (window.frameGeometry() == window.geometry() && pClock->elapsed() < kWaitForFrameMs) {
            return;
        }
        FitFrame(window);
        pTimer->stop();
        pTimer->deleteLater();
    });
    pTimer->start();
}
