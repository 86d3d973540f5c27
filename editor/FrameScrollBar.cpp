/*
 * A horizontal QScrollBar that turns two gestures into signals and paints deleted frames over its
 * groove. A right click emits MenuRequested with the screen position. A left press with Ctrl held
 * on an arrow emits EditStepRequested instead of stepping, and any other press scrolls as usual.
 * SetDeletedFrames stores the 0-based indexes and the frame count, which paintEvent draws as red
 * marks on top of the style's own painting.
 */
#include "editor/FrameScrollBar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

CFrameScrollBar::CFrameScrollBar(QWidget* pParent) : QScrollBar(Qt::Horizontal, pParent) {
    setToolTip(
        "<b>Quillo Scroll Bar</b><br>To quickly find previously edited frames right click on the "
        "scroll bar or hold down the ctrl key when clicking on the scroll arrows.");
}

void CFrameScrollBar::contextMenuEvent(QContextMenuEvent* pEvent) {
    // Accepting the event keeps it from passing on to the parent widget.
    emit MenuRequested(pEvent->globalPos());
    pEvent->accept();
}

void CFrameScrollBar::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton && (pEvent->modifiers() & Qt::ControlModifier)) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The style decides which part lies under the pointer, so the arrows are found wherever
        // the current style places them.
        const QStyle::SubControl control = style()->hitTestComplexControl(
            QStyle::CC_ScrollBar, &option, pEvent->position().toPoint(), this);
        if (control == QStyle::SC_ScrollBarAddLine || control == QStyle::SC_ScrollBarSubLine) {
            emit EditStepRequested(control == QStyle::SC_ScrollBarAddLine ? 1 : -1);
            pEvent->accept();
            return;
        }
    }
    QScrollBar::mousePressEvent(pEvent);
}

void CFrameScrollBar::SetDeletedFrames(std::vector<uint32_t> deleted, uint32_t nFrames) {
    // An unchanged list and count skip the repaint.
    if (deleted == m_deleted && nFrames == m_nFrames) {
        return;
    }
    m_deleted = std::move(deleted);
    m_nFrames = nFrames;
    update();
}

void CFrameScrollBar::paintEvent(QPaintEvent* pEvent) {
    QScrollBar::paintEvent(pEvent);
    if (m_deleted.empty() || m_nFrames == 0) {
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Frame i sits where the handle's centre is when frame i is shown.
    const int nTravel = groove.width() - handle.width();
    const int nLeft = groove.left() + handle.width() / 2;
    // Each frame's share of that travel, kept between 2 and 16 pixels: 400 pixels over 100 frames
    // gives 4.
    const int nMarkWidth =
        std::clamp(nTravel / static_cast<int>(std::max<uint32_t>(m_nFrames, 1)), 2, 16);
    QPainter painter(this);
    for (uint32_t nIndex : m_deleted) {
        // Index 0 lies at the left end and index nFrames-1 at the right; 64-bit arithmetic keeps
        // travel times index from overflowing, and a single frame is marked at the left end.
        const int x =
            m_nFrames > 1
                ? nLeft + static_cast<int>(static_cast<int64_t>(nTravel) * nIndex / (m_nFrames - 1))
                : nLeft;
        painter.fillRect(
            QRect(x - nMarkWidth / 2, groove.top() + 2, nMarkWidth, groove.height() - 4),
            QColor(0xD0, 0x20, 0x20, 200));
    }
}
