/*
 * Builds the bar's button faces. The style tests decide ellipse or rounded box, gradient or flat
 * fill, and outline or none; FaceShape turns a box into that geometry, and MakeFace turns the
 * geometry into a filled, outlined SWF shape.
 */
#include "publish/controlbar/BarFaces.h"

#include <algorithm>

#include "swf/SwfShapeObject.h"

bool RoundFace(EBarStyle style) {
    return style == kBarGlassoRound || style == kBarVistaRound || style == kBarVistaGlass;
}

bool GlossyFace(EBarStyle style) {
    return style == kBarGlassoSquare || style == kBarGlassoRound || style == kBarVistaGlass;
}

bool OutlinedFace(EBarStyle style) {
    return style != kBarVistaPlain;
}

uint32_t Lighter(uint32_t color, int percent) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = int((color >> shift) & 0xFF);
        // Each channel moves toward 255 with integer division, e.g. 0x40 (64) at 55%: 64 + 191 *
        // 55 / 100 = 169; the top byte is dropped.
        out |= uint32_t(c + (255 - c) * percent / 100) << shift;
    }
    return out;
}

SFaceShape FaceShape(const SFaceLook& look, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SFaceShape shape;
    if (RoundFace(look.style)) {
        // The halves of d are truncated, so an odd side loses a unit; for example d = 15 gives an
        // ellipse 14 across.
        const int32_t d = std::min(x2 - x1, y2 - y1);
        const int32_t cx = (x1 + x2) / 2;
        const int32_t cy = (y1 + y2) / 2;
        shape = {true, cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2, 0, 0};
    } else {
        // "Classic" rounds by its bevel, the others by 3 pixels; with nTwips 20 that is a radius
        // of 60 units.
        const int32_t radius =
            look.style == kBarClassic ? look.nBevel * look.nTwips : 3 * look.nTwips;
        shape = {false, x1, y1, x2, y2, radius, 0};
    }
    if (OutlinedFace(look.style)) {
        // "Vista Bordered" draws the outline twice as thick as the other outlined looks.
        shape.nOutline = look.style == kBarVistaBordered ? 2 * look.nTwips : look.nTwips;
    }
    return shape;
}

std::unique_ptr<CSwfShapeObject> MakeFace(const SFaceLook& look, int32_t x1, int32_t y1, int32_t x2,
                                          int32_t y2, uint32_t fill) {
    const SFaceShape shape = FaceShape(look, x1, y1, x2, y2);
    std::unique_ptr<CSwfShapeObject> face;
    if (shape.bEllipse) {
        face = std::make_unique<CSwfEllipse>(shape.x1, shape.y1, shape.x2, shape.y2);
    } else {
        face =
            std::make_unique<CSwfRoundRect>(shape.x1, shape.y1, shape.x2, shape.y2, shape.nRadius);
    }
    if (GlossyFace(look.style)) {
        // The lighter colour is passed first and the fill second.
        face->SetRadialGradient(SwfColorFromRef(Lighter(fill, kGlossPercent)),
                                SwfColorFromRef(fill));
    } else {
        face->SetFillColor(SwfColorFromRef(fill));
    }
    if (shape.nOutline > 0) {
        face->SetLineColor(SwfColorFromRef(look.colors[1]));
        face->SetLineWidth(shape.nOutline);
    } else {
        // A zero width is set outright when the look has no outline.
        face->SetLineWidth(0);
    }
    return face;
}
