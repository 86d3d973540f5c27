/*
 * Renders a still image of the player control bar with QPainter. It uses the bar's own sizing,
 * layout and face-shape functions, so the picture follows the geometry the movie uses.
 * DrawBarPicture sizes and lays out the bar for the requested width, then paints the panel, track,
 * thumb, buttons, time text and volume slider in that order, so each later shape lies over the
 * earlier ones. Two local helpers draw one button face and its symbol. Every colour is a
 * 0x00BBGGRR value converted with ColorOfRef.
 */
#include "app/BarPicture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>

#include "publish/controlbar/BarFaces.h"

namespace {

QRectF RectOf(const SBarRect& rc) {
    return QRectF(rc.x, rc.y, rc.w, rc.h);
}

// A width of zero or less turns the outline off. Qt would draw a zero-width pen as a one-pixel
// cosmetic line, so it cannot be used to mean no line.
void Outline(QPainter& painter, uint32_t color, int width, int alpha = 255) {
    painter.setPen(width > 0 ? QPen(ColorOfRef(color, alpha), width) : QPen(Qt::NoPen));
}

void DrawFace(QPainter& painter, const SFaceLook& look, const SBarRect& rc, uint32_t fill) {
    // Faces are laid out in whole pixels: the look's unit is one pixel.
    const SFaceShape shape = FaceShape(look, rc.x, rc.y, rc.x + rc.w, rc.y + rc.h);
    const QRectF box(shape.x1, shape.y1, shape.x2 - shape.x1, shape.y2 - shape.y1);
    // Glossy styles fill with a radial gradient from a lighter centre to the plain fill at the
    // rim. The radius is half the box's longer side, so the gradient reaches the edge along that
    // side.
    if (GlossyFace(look.style)) {
        QRadialGradient gloss(box.center(), std::max(box.width(), box.height()) / 2);
        gloss.setColorAt(0, ColorOfRef(Lighter(fill, kGlossPercent)));
        gloss.setColorAt(1, ColorOfRef(fill));
        painter.setBrush(gloss);
    } else {
        painter.setBrush(ColorOfRef(fill));
    }
    // The face outline uses the look's second colour, with the width FaceShape computed; a width
    // of 0 draws no outline.
    Outline(painter, look.colors[1], shape.nOutline);
    if (shape.bEllipse) {
        painter.drawEllipse(box);
    } else {
        painter.drawRoundedRect(box, shape.nRadius, shape.nRadius);
    }
}

void DrawSymbol(QPainter& painter, EBarButton kind, const SBarRect& rc, int32_t symbolSize,
                uint32_t color) {
    // The symbol occupies a square of side `side`, centred in the button. Its polygons are given
    // in unit coordinates and scaled by that side. For example, a button 20 pixels wide with a
    // side of 12 puts the symbol's left edge 4 pixels in.
    const int32_t side = SymbolSide(rc, symbolSize);
    const double left = rc.x + (rc.w - side) / 2.0;
    const double top = rc.y + (rc.h - side) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorOfRef(color));
    for (const TUnitPolygon& polygon : ButtonSymbol(kind)) {
        QPolygonF points;
        for (const SUnitPoint& p : polygon) {
            points << QPointF(left + p.x * side, top + p.y * side);
        }
        painter.drawPolygon(points);
    }
}

}  // namespace

QColor ColorOfRef(uint32_t ref, int alpha) {
    // The low byte is red, the next is green and the third is blue; the top byte is ignored. For
    // example, 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF), alpha);
}

uint32_t RefOfColor(const QColor& color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

QImage DrawBarPicture(const SBarPictureRequest& request) {
    // The picture is never narrower than 40 pixels, whatever width is requested.
    const int32_t width = std::max(request.nWidth, 40);
    const SBarSize size = SizeBar(width, request.style, true);
    // The time is shown as it reads at time 0, and its text width is passed to the layout so room
    // is reserved for it.
    const STimeDisplay time = TimeDisplayFor(0);
    const SBarLayout layout = LayoutBar(width, size, request.switches, time.nWidth);
    const TControlColors& c = request.colors;
    const SFaceLook look{size.style, c, 1, size.nBevel};

    // The picture's height is the bar's total height, so the picture is exactly the bar with no
    // margin.
    QImage picture(width, size.Total(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(request.background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(ColorOfRef(c[kColorPanel]));
    Outline(painter, c[kColorEdge], 1);
    // The outline's one pixel lies inside the panel, as the movie draws it.
    painter.drawRect(RectOf(layout.panel).adjusted(0.5, 0.5, -0.5, -0.5));

    // A radius of half the button size gives the track rounded ends.
    const double trackRadius = size.nButton / 2.0;
    painter.setBrush(ColorOfRef(c[kColorButton]));
    Outline(painter, c[kColorEdge], 1);
    painter.drawRoundedRect(RectOf(layout.track), trackRadius, trackRadius);

    // The thumb's outline colour and alpha come from ThumbEdge; its fill uses the button colour
    // like the track.
    const SThumbEdge edge = ThumbEdge(c);
    painter.setBrush(ColorOfRef(c[kColorButton]));
    Outline(painter, edge.color, 1, edge.alpha);
    painter.drawRoundedRect(RectOf(layout.thumb), size.nBevel, size.nBevel);

    for (const SBarLayout::SSlot& slot : layout.buttons) {
        // The pause button covers play only while the movie plays.
        if (slot.kind == kButtonPause) {
            continue;
        }
        DrawFace(painter, look, slot.rc, c[kColorButton]);
        DrawSymbol(painter, slot.kind, slot.rc, size.nSymbol, c[kColorSymbol]);
    }
    if (request.switches.bTime) {
        // The pixel size is fixed at 13 so the text's size does not depend on the screen's
        // resolution.
        QFont font("arial");
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(ColorOfRef(c[kColorSymbol]));
        painter.drawText(RectOf(layout.time), Qt::AlignCenter,
                         QString::fromStdString(time.strText));
    }
    if (request.switches.bVolume) {
        // The volume track's radius is half its height, so its ends are round. The thumb is then
        // drawn with the same brush and pen, and slightly rounded corners.
        const double radius = layout.volumeTrack.h / 2.0;
        painter.setBrush(ColorOfRef(c[kColorButton]));
        Outline(painter, c[kColorEdge], 1);
        painter.drawRoundedRect(RectOf(layout.volumeTrack), radius, radius);
        painter.drawRoundedRect(RectOf(layout.volumeThumb), 1, 1);
    }
    return picture;
}
