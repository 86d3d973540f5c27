// Shows the current frame's picture, scaled to the widget with its proportions kept, and the
// handles of the overlay being edited over it. The handles belong to the widget, not to the
// picture, so the picture stays exactly what the movie shows.
#pragma once

#include <QImage>
#include <QWidget>

#include "editor/OverlayDrag.h"

class CFramePreview : public QWidget {
    Q_OBJECT
public:
    explicit CFramePreview(QWidget* pParent = nullptr);

    void SetPicture(QImage picture, SOverlayHandles handles = {});
    const QImage& Picture() const { return m_picture; }
    const SOverlayHandles& Handles() const { return m_handles; }
    // Where the picture is drawn inside the widget.
    QRect PictureRect() const;
    // The widget point of a point of the picture.
    QPoint ToWidget(int32_t x, int32_t y) const;

    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    void PaintHandles(QPainter& painter) const;

    QImage m_picture;
    SOverlayHandles m_handles;
};
