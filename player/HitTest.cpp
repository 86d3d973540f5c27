/*
 * Tests whether a stage point lies on a display object. HitObject maps the point into a shape's or
 * text field's own space through the inverse of its stage matrix. For sprites and buttons it
 * recurses into the children, composing each child's matrix onto the parent's. HitShape then sums
 * signed edge crossings for each fill.
 */
#include "player/HitTest.h"

namespace {

// Signed crossing of edge a→b with the horizontal line through (x, y). It gives +1 when the edge
// goes from ay <= y to by > y with a positive cross product, and -1 the other way with a negative
// one. The half-open test on y keeps a shared vertex from counting twice.
int Winding(double ax, double ay, double bx, double by, double x, double y) {
    if (ay <= y) {
        if (by > y && (bx - ax) * (y - ay) - (x - ax) * (by - ay) > 0) {
            return 1;
        }
    } else if (by <= y && (bx - ax) * (y - ay) - (x - ax) * (by - ay) < 0) {
        return -1;
    }
    return 0;
}

}  // namespace

bool HitShape(const SShape& shape, double x, double y) {
    if (x < shape.bounds.xMin || x > shape.bounds.xMax || y < shape.bounds.yMin ||
        y > shape.bounds.yMax) {
        return false;
    }
    // Each fill is tested on its own, and any one with non-zero winding is a hit.
    for (const auto& edges : shape.fillEdges) {
        int winding = 0;
        for (const SEdge& e : edges) {
            if (!e.curve) {
                winding += Winding(e.x0, e.y0, e.x1, e.y1, x, y);
                continue;
            }
            // Quadratic curves are flattened into 8 chords. At t = 0.5 the point is 0.25·start +
            // 0.5·control + 0.25·end.
            constexpr int kSteps = 8;
            double px = e.x0, py = e.y0;
            for (int i = 1; i <= kSteps; ++i) {
                const double t = static_cast<double>(i) / kSteps, u = 1 - t;
                const double qx = u * u * e.x0 + 2 * u * t * e.cx + t * t * e.x1;
                const double qy = u * u * e.y0 + 2 * u * t * e.cy + t * t * e.y1;
                winding += Winding(px, py, qx, qy, x, y);
                px = qx;
                py = qy;
            }
        }
        if (winding != 0) {
            return true;
        }
    }
    return false;
}

bool HitObject(const SDisplayObject& object, const SMatrix& toStage, double x, double y) {
    if (!object.visible || object.character == nullptr) {
        return false;
    }
    // A singular matrix, such as a zero scale, maps the object to nothing, so it cannot be hit.
    if (const auto* shape = std::get_if<SShape>(object.character)) {
        SMatrix inverse;
        if (!toStage.Invert(inverse)) {
            return false;
        }
        double sx = 0, sy = 0;
        inverse.Apply(x, y, sx, sy);
        return HitShape(*shape, sx, sy);
    }
    if (const auto* text = std::get_if<SEditText>(object.character)) {
        SMatrix inverse;
        if (!toStage.Invert(inverse)) {
            return false;
        }
        double sx = 0, sy = 0;
        inverse.Apply(x, y, sx, sy);
        return sx >= text->bounds.xMin && sx <= text->bounds.xMax && sy >= text->bounds.yMin &&
               sy <= text->bounds.yMax;
    }
    if (object.clip) {
        // Clipping layers (clipDepth not 0) are skipped, and each child's matrix is applied inside
        // the parent's toStage.
        for (const auto& [depth, child] : object.clip->objects) {
            if (child.clipDepth == 0 && HitObject(child, toStage * child.matrix, x, y)) {
                return true;
            }
        }
        return false;
    }
    if (std::holds_alternative<SButton>(*object.character)) {
        return HitButton(object, toStage, x, y);
    }
    return false;
}

bool HitButton(const SDisplayObject& button, const SMatrix& toStage, double x, double y) {
    for (const SDisplayObject& part : button.parts) {
        // Only parts whose states include the bit value 8, the hit state, are tested.
        if ((part.states & 8u) != 0 && HitObject(part, toStage * part.matrix, x, y)) {
            return true;
        }
    }
    return false;
}
