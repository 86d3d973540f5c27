/*
 * Draws a frame's hotspot and talk bubble onto its composed picture with QPainter.
 * DrawFrameOverlays sets the order: the hotspot goes under the bubble unless the frame places it
 * over text, and DrawBubble lays out and draws the bubble against the picture's size and the
 * project's recorded size. DrawHotspot works in one of several styles: shading outside the
 * rectangle, a translucent tint, or an outline that is dashed for image, movie and mouse hotspots.
 * Image hotspots draw their picture before the outline. User colours keep red in the low byte and
 * convert through ColorFromUser and UserFromColor.
 */
#include "editor/FrameOverlays.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "editor/bubble/BubbleDraw.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "project/model/Hotspot.h"

// Red comes from bits 0-7, green from 8-15 and blue from 16-23, and the top byte is ignored, so
// 0x00FF8000 gives (0, 128, 255).
QColor ColorFromUser(int32_t crColor) {
    const auto cr = static_cast<uint32_t>(crColor);
    return {static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
            static_cast<int>((cr >> 16) & 0xFF)};
}

// This is the inverse of ColorFromUser for opaque colours; alpha is dropped, so the top byte of
// the result is always 0.
int32_t UserFromColor(const QColor& color) {
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) |
                                (static_cast<uint32_t>(color.green()) << 8) |
                                (static_cast<uint32_t>(color.blue()) << 16));
}

namespace {

// An image hotspot's picture at the rectangle's top-left corner, in its size and transparency.
void DrawHotspotPicture(const CFrameInfo& frame, QPainter& painter) {
    // With no image file named, no picture is drawn, but DrawHotspot still draws the dashed
    // outline.
    if (!frame.m_pszHotspotImage) {
        return;
    }
    // The file is read on each call; a file that cannot be read gives a null image and no picture.
    const QImage image(QString::fromStdString(*frame.m_pszHotspotImage));
    if (image.isNull()) {
        return;
    }
    const CHotspot hotspot(frame);
    // The picture is scaled by the hotspot's width and height percentages, to at least one pixel
    // each way: a 200 by 100 image at 50% covers 100 by 50 pixels from the rectangle's top-left.
    const QRect target(frame.m_rcHotspot.left, frame.m_rcHotspot.top,
                       std::max(1, image.width() * hotspot.ImageWidthPercent() / 100),
                       std::max(1, image.height() * hotspot.ImageHeightPercent() / 100));
    // Saving and restoring keeps this opacity and render hint from reaching the outline drawn
    // afterwards on the same painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Transparency 0 draws opaque and 100 draws nothing; 25 gives opacity 0.75.
    painter.setOpacity((100 - std::clamp<int>(frame.m_nImageTransparency, 0, 100)) / 100.0);
    painter.drawImage(target, image);
    painter.restore();
}

}  // namespace

void DrawHotspot(const CFrameInfo& frame, QImage& picture) {
    if (!frame.HasHotspot()) {
        return;
    }
    const SRect& rc = frame.m_rcHotspot;
    // SRect's right and bottom are exclusive and QRect's are inclusive, hence the -1; normalizing
    // accepts swapped corners, and the intersection keeps all drawing on the picture.
    const QRect area = QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1))
                           .normalized()
                           .intersected(picture.rect());
    // A hotspot wholly outside the picture draws nothing, not even its image.
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(&picture);
    if (frame.m_nHotspotStyle == kHotspotImage) {
        // The image goes first so that the dashed outline drawn below lies over it.
        DrawHotspotPicture(frame, painter);
    }
    const QColor colour = ColorFromUser(frame.m_crHotspot);
    // The level is kept between 1 and 100 before it becomes an alpha value.
    const int nLevel = std::clamp<int>(frame.m_nHotspotLevel, 1, 100);
    switch (frame.m_nHotspotStyle) {
        case kHotspotShade: {
            // Everything but the hotspot is darkened by the level.
            QPainterPath outside;
            outside.addRect(picture.rect());
            QPainterPath inside;
            inside.addRect(area);
            // Level 50 lays black at alpha 127 over everything outside the hotspot.
            painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, nLevel * 255 / 100));
            return;
        }
        case kHotspotHighlight: {
            QColor tint = colour;
            // This is half the shade's alpha: level 100 tints at 127, level 50 at 63.
            tint.setAlpha(nLevel * 255 / 100 / 2);
            painter.fillRect(area, tint);
            return;
        }
        default:
            break;
    }
    // The outline styles: the pen is as thick as the slider says, but never more than fills the
    // hotspot.
    const int nThickness = std::clamp<int>(frame.m_nHotspotThickness, 1,
                                           std::max(1, std::min(area.width(), area.height()) / 2));
    // Thickness 10 on a 12 by 8 area is limited to 4, half the shorter side.
    QPen pen(colour, nThickness);
    pen.setJoinStyle(Qt::MiterJoin);
    const bool bMarker = frame.m_nHotspotStyle == kHotspotImage ||
                         frame.m_nHotspotStyle == kHotspotFlashMovie ||
                         frame.m_nHotspotStyle == kHotspotMouse;
    if (bMarker) {
        pen.setStyle(Qt::DashLine);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The rectangle shrinks by half the pen on each side, so the centred stroke lies inside the
    // area instead of being cut at the picture's edge.
    const qreal half = nThickness / 2.0;
    const QRectF inner = QRectF(area).adjusted(half, half, -half, -half);
    // Only the oval styles are antialiased; rectangles stay on the pixel grid.
    if (frame.m_nHotspotStyle == kHotspotOval || frame.m_nHotspotStyle == kHotspotZoomOval) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawEllipse(inner);
    } else {
        painter.drawRect(inner);
    }
}

namespace {

// A red square with a white plus, inside the picture at the bubble's lower right corner.
void MarkCutText(const CBubbleLayout& layout, QImage& picture) {
    constexpr int kSide = 11;
    // The 11-pixel square is pulled inside the picture on each axis; a picture smaller than the
    // square puts it at 0.
    const int x =
        std::clamp(layout.rcBubble.right - kSide, 0, std::max(0, picture.width() - kSide));
    const int y =
        std::clamp(layout.rcBubble.bottom - kSide, 0, std::max(0, picture.height() - kSide));
    QPainter painter(&picture);
    painter.fillRect(x, y, kSide, kSide, QColor(220, 0, 0));
    // A horizontal and a vertical white bar, 7 pixels long, cross at the square's middle.
    painter.fillRect(x + 2, y + kSide / 2, kSide - 4, 1, Qt::white);
    painter.fillRect(x + kSide / 2, y + 2, 1, kSide - 4, Qt::white);
}

}  // namespace

std::optional<CBubbleLayout> DrawFrameOverlays(const CDemoProject& project, const CFrameInfo& frame,
                                               QImage& picture, SOverlayChoice choice) {
    // "Place hotspot over text" puts the hotspot on top of the bubble.
    const bool bHotspotOnTop = frame.m_bHotspotOverText != 0;
    if (!bHotspotOnTop && choice.bHotspot) {
        DrawHotspot(frame, picture);
    }
    std::optional<CBubbleLayout> layout;
    // A frame without a bubble, or with the bubble switched off, returns nothing even when its
    // hotspot is drawn.
    if (frame.HasTalkBubble() && choice.bBubble) {
        SBubbleView view;
        view.nShownWidth = picture.width();
        view.nShownHeight = picture.height();
        view.nRecordedWidth = project.m_nWidth;
        view.nRecordedHeight = project.m_nHeight;
        view.nPanOriginX = frame.m_nPanX;
        view.nPanOriginY = frame.m_nPanY;
        layout = DrawBubble(project, frame, view, picture);
        // The mark is drawn only when the layout reports cut lines or left-out characters, and it
        // lies under a hotspot placed over text.
        if (choice.bMarkCutText && (layout->nCutLines > 0 || layout->nLeftOutCharacters > 0)) {
            MarkCutText(*layout, picture);
        }
    }
    // Drawn last, so it covers the bubble.
    if (bHotspotOnTop && choice.bHotspot) {
        DrawHotspot(frame, picture);
    }
    return layout;
}
