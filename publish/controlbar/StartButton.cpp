/*
 * Sizes the start button from the shown area and draws it into a timeline frame. SizeStartButton
 * takes a fifth of the larger dimension, capped at 256, as the side, and picks the picture size
 * and step from that side. StartButtonFamily maps the bar style to the family number, which
 * decides the face's shape, fill and border. Add builds three faces, a button whose release plays
 * the movie, and the symbol's polygons, shows all of them in frame at and removes them in frame at
 * + 1. It makes frame at stop until the click, and m_objects owns every object it creates because
 * the frames and the button only refer to them.
 */
#include "publish/controlbar/StartButton.h"

#include <algorithm>
#include <cmath>

#include "publish/MovieLayers.h"
#include "publish/ScriptBuilder.h"
#include "publish/controlbar/BarFaces.h"
#include "publish/controlbar/BarLayout.h"
#include "swf/SwfButton.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"

int32_t StartButtonFamily(EBarStyle style) {
    switch (style) {
        case kBarGlassoSquare:
        case kBarVistaSquare:
            return 0;
        case kBarGlassoRound:
        case kBarVistaRound:
        case kBarVistaGlass:
            return 30;
        case kBarVistaBordered:
            return 60;
        default:
            return 90;
    }
}

SStartButtonSize SizeStartButton(int32_t width, int32_t height, EBarStyle style) {
    SStartButtonSize s;
    // Example: a 640 by 480 area gives max(128, 96) = 128, so the 128 picture with step 3; an area
    // 2000 wide is capped at 256.
    s.nSide = std::min(std::max(width / 5, height / 5), 256);
    s.nFamily = StartButtonFamily(style);
    if (s.nSide > 128) {
        s.nPicture = 256;
        s.nStep = 6;
    } else if (s.nSide > 64) {
        s.nPicture = 128;
        s.nStep = 3;
    } else {
        s.nPicture = 64;
    }
    // A side of 128 in the round family thus gets a 136 picture; nStep keeps its 0 when the side
    // is 64 or less.
    if (s.nFamily == 30 || s.nFamily == 60) {
        s.nPicture += 8;
    }
    return s;
}

CStartButton::CStartButton() = default;

CStartButton::~CStartButton() = default;

void CStartButton::Add(CSwfMovie& timeline, uint32_t at, const SZoomView& view, int32_t twips,
                       EBarStyle style, const std::array<uint32_t, 6>& colors) {
    const SStartButtonSize size =
        SizeStartButton(int32_t(std::lround(view.width)), int32_t(std::lround(view.height)), style);
    // A floor of 8 pixels keeps a drawable face for tiny areas; s / 2 truncates, so an odd side
    // sits half a pixel right of the centre.
    const int32_t s = std::max(size.nSide, 8);
    const int32_t left = int32_t(std::lround((view.left + view.width / 2) * twips)) - s / 2 * twips;
    const int32_t top = int32_t(std::lround((view.top + view.height / 2) * twips)) - s / 2 * twips;
    const int32_t side = s * twips;
    // The larger pictures carry a margin (their shadow ring), so the face sits a little inside.
    const int32_t margin = size.nFamily == 30 || size.nFamily == 60 ? side * 4 / size.nPicture : 0;
    // Example with s 128, twips 20 and the round family: side 2560, margin 2560 * 4 / 136 = 75,
    // border max(20, 80) = 80 twips, tripled to 240 for the bordered family.
    const int32_t border = std::max(twips, side / 32);

    auto face = [&](uint32_t fill) -> CSwfObject& {
        std::unique_ptr<CSwfShapeObject> shape;
        const int32_t x1 = left + margin;
        const int32_t y1 = top + margin;
        const int32_t x2 = left + side - margin;
        const int32_t y2 = top + side - margin;
        if (size.nFamily == 30 || size.nFamily == 60) {
            shape = std::make_unique<CSwfEllipse>(x1, y1, x2, y2);
        } else {
            shape = std::make_unique<CSwfRoundRect>(x1, y1, x2, y2, side / 6);
        }
        if (size.nFamily == 90) {
            shape->SetFillColor(SwfColorFromRef(fill, 220));
        } else {
            shape->SetRadialGradient(SwfColorFromRef(Lighter(fill, 50)), SwfColorFromRef(fill));
        }
        shape->SetLineColor(SwfColorFromRef(colors[1]));
        shape->SetLineWidth(size.nFamily == 60 ? 3 * border : border);
        // The reference stays valid after the move because the vector owns the heap object, not
        // the pointer's slot; the button below keeps these references.
        CSwfShapeObject& kept = *shape;
        m_objects.push_back(std::move(shape));
        return kept;
    };
    CSwfObject& up = face(colors[2]);
    CSwfObject& over = face(Lighter(colors[2], 30));
    CSwfObject& down = face(colors[4]);
    // The hit area reuses the up face.
    auto button = std::make_unique<CSwfButton>(up, over, down, up);
    CScriptBuilder click;
    click.Set("/control:playing", "1").Play();
    for (auto& record : click.List().TakeAll()) {
        // The click script runs only on release inside the button (over-down to over-up), setting
        // the playing flag before playing on.
        button->AddRecord(std::move(record), kCondOverDownToOverUp);
    }
    button->SetLayer(kLayerTransition);
    CSwfFrame& first = timeline.GetFrame(at);
    CSwfFrame& second = timeline.GetFrame(at + 1);
    first.AddObject(*button);
    // Removing everything in the next frame shows the button only while the movie waits in frame
    // at.
    second.RemoveObject(*button);
    m_objects.push_back(std::move(button));

    for (const TUnitPolygon& polygon : StartButtonSymbol()) {
        std::vector<SSwfPoint> points;
        for (const SUnitPoint& p : polygon) {
            // Symbol points are unit coordinates scaled by the full side from the top-left corner,
            // so the face's margin does not shrink the symbol.
            points.push_back({left + int32_t(p.x * float(side)), top + int32_t(p.y * float(side))});
        }
        auto symbol = std::make_unique<CSwfPath>(points);
        symbol->SetFillColor(SwfColorFromRef(colors[0]));
        symbol->SetLineWidth(0);
        symbol->SetLayer(kLayerTransition);
        first.AddObject(*symbol);
        second.RemoveObject(*symbol);
        m_objects.push_back(std::move(symbol));
    }
    CScriptBuilder wait;
    wait.Set("/control:playing", "0").Stop();
    // This stop in frame at holds the movie until the button's script plays it.
    wait.AddTo(first);
}
