/*
 * Paints the frame picture centred in the widget, at the largest size that keeps its proportions,
 * over a dark grey fill, then the overlay handles on top. SetPicture replaces the picture and the
 * handles together and schedules a repaint. PictureRect and ToWidget use the same fit, so handles
 * land on the scaled picture at any widget size.
 */
#include "app/FramePreview.h"

#include <QPainter>

namespace {

// Half the side of a handle in screen pixels, inside the six pixels a press finds it within.
constexpr int kHandleHalf = 4;

}  // namespace

CFramePreview::CFramePreview(QWidget* pParent) : QWidget(pParent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent fills the whole widget first, so Qt does not need to erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFramePreview::SetPicture(QImage picture, SOverlayHandles handles) {
    m_picture = std::move(picture);
    m_handles = std::move(handles);
    update();
}

QRect CFramePreview::PictureRect() const {
    if (m_picture.isNull()) {
        return {};
    }
    // Example: an 800x600 picture in a 400x400 widget scales to 400x300 and is placed at (0, 50).
    const QSize scaled = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return {QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled};
}

// Example with the picture 800 wide drawn 400 wide: x = 10 gives 21 * 400 / 1600 = 5 after integer
// division. The products are formed in 64 bits so large pictures cannot overflow them. An empty
// picture rect returns (0, 0).
QPoint CFramePreview::ToWidget(int32_t x, int32_t y) const {
    const QRect r = PictureRect();
    if (r.isEmpty()) {
        return {};
    }
    // The middle of the screen pixel that shows the picture point.
    return {r.x() + static_cast<int>((2 * static_cast<int64_t>(x) + 1) * r.width() /
                                     (2 * m_picture.width())),
            r.y() + static_cast<int>((2 * static_cast<int64_t>(y) + 1) * r.height() /
                                     (2 * m_picture.height()))};
}

void CFramePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PictureRect(), m_picture);
        PaintHandles(painter);
    }
}

void CFramePreview::PaintHandles(QPainter& painter) const {
    // Without antialiasing, the one-pixel outline and handle edges fall on whole pixels and stay
    // sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_handles.outline) {
        const SRect& rc = *m_handles.outline;
        const QRect outline(ToWidget(rc.left, rc.top), ToWidget(rc.right, rc.bottom));
        // Black dashes on white show on any picture.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(outline.normalized());
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(outline.normalized());
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const SBubblePoint& point : m_handles.points) {
        const QPoint at = ToWidget(point.x, point.y);
        painter.drawRect(at.x() - kHandleHalf, at.y() - kHandleHalf, 2 * kHandleHalf,
                         2 * kHandleHalf);
    }
}
