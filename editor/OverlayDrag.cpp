/*
 * Turns mouse presses and drags on the preview into edits of a frame record. HitTestOverlays picks
 * the part under a press, testing the pointer tip, then the hotspot's corners, then the bodies of
 * the hotspot and bubble. SelectionHandles gives the marks the preview draws on the selected
 * overlay. DragOverlay takes a start record, the press point and a distance, and returns a changed
 * copy, leaving the start record as it was.
 */
#include "editor/OverlayDrag.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The smallest width and height a corner drag can leave.
constexpr int32_t kMinHotspotSize = 4;

// A square test, not a circle: within nTolerance on each axis.
bool Near(int32_t x, int32_t y, int32_t hx, int32_t hy, int32_t nTolerance) {
    return std::abs(x - hx) <= nTolerance && std::abs(y - hy) <= nTolerance;
}

// Accepts corners in either order; right and bottom are exclusive.
bool Inside(const SRect& rc, int32_t x, int32_t y) {
    return x >= std::min(rc.left, rc.right) && x < std::max(rc.left, rc.right) &&
           y >= std::min(rc.top, rc.bottom) && y < std::max(rc.top, rc.bottom);
}

}  // namespace

EDragPart HitTestOverlays(const CFrameRecord& frame, const std::optional<CBubbleLayout>& layout,
                          int32_t x, int32_t y, int32_t nTolerance, bool bShift) {
    // Tested first, so the pointer tip wins where it overlaps a hotspot corner or either body.
    if (layout && layout->bPointer &&
        Near(x, y, layout->pointer[0].x, layout->pointer[0].y, nTolerance)) {
        return EDragPart::kPointerTip;
    }
    if (frame.HasHotspot()) {
        const SRect& rc = frame.m_rcHotspot;
        // The first corner that matches wins, so on a hotspot smaller than twice the tolerance the
        // top-left corner is taken first.
        if (Near(x, y, rc.left, rc.top, nTolerance)) {
            return EDragPart::kHotspotTopLeft;
        }
        if (Near(x, y, rc.right, rc.top, nTolerance)) {
            return EDragPart::kHotspotTopRight;
        }
        if (Near(x, y, rc.left, rc.bottom, nTolerance)) {
            return EDragPart::kHotspotBottomLeft;
        }
        if (Near(x, y, rc.right, rc.bottom, nTolerance)) {
            return EDragPart::kHotspotBottomRight;
        }
    }
    const bool bOnBubble = layout && Inside(layout->rcBubble, x, y);
    const bool bOnHotspot = frame.HasHotspot() && Inside(frame.m_rcHotspot, x, y);
    // The hotspot takes the press when it is placed over text or when the press misses the bubble;
    // otherwise the bubble, lying above it, takes the press.
    if (bOnHotspot && (frame.m_bHotspotOverText != 0 || !bOnBubble)) {
        return EDragPart::kHotspot;
    }
    if (bOnBubble) {
        // Shift on the bubble starts a new pointer instead of moving the bubble.
        return bShift ? EDragPart::kNewPointer : EDragPart::kBubble;
    }
    return EDragPart::kNone;
}

SOverlayHandles SelectionHandles(const CFrameRecord& frame,
                                 const std::optional<CBubbleLayout>& layout,
                                 EOverlaySelection selection) {
    SOverlayHandles handles;
    if (selection == EOverlaySelection::kBubble && layout) {
        const SRect& rc = layout->rcBubble;
        handles.outline = rc;
        // The middle handle sits at the rectangle's centre: (10, 20)-(110, 80) gives (60, 50).
        handles.points.push_back({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        if (layout->bPointer) {
            // Only the pointer's first point, its tip, gets a handle.
            handles.points.push_back(layout->pointer[0]);
        }
    } else if (selection == EOverlaySelection::kHotspot && frame.HasHotspot()) {
        const SRect& rc = frame.m_rcHotspot;
        handles.outline = rc;
        handles.points = {
            {rc.left, rc.top}, {rc.right, rc.top}, {rc.left, rc.bottom}, {rc.right, rc.bottom}};
    }
    return handles;
}

CFrameRecord DragOverlay(const CFrameRecord& start, EDragPart part, int32_t x0, int32_t y0,
                         int32_t dx, int32_t dy) {
    // Works on a copy, so the caller can compute each step of a drag from the same start record.
    CFrameRecord r = start;
    SRect& rc = r.m_rcHotspot;
    switch (part) {
        case EDragPart::kNone:
            break;
        case EDragPart::kBubble:
            r.m_nBubbleX += dx;
            r.m_nBubbleY += dy;
            break;
        case EDragPart::kPointerTip:
            r.m_nPointerX += dx;
            r.m_nPointerY += dy;
            break;
        case EDragPart::kNewPointer:
            // The preview shows a frame at its own pan origin, so picture and frame coordinates
            // agree.
            r.m_nPointerX = x0 + dx;
            // The tip is placed at the press point plus the distance, not offset from a previous
            // tip.
            r.m_nPointerY = y0 + dy;
            break;
        case EDragPart::kHotspot:
            rc = {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
            break;
        case EDragPart::kHotspotTopLeft:
            // Each corner moves on its own, held at least 4 pixels from the opposite edges: with
            // left 100 and right 120, dragging by +30 gives left 116.
            rc.left = std::min(rc.left + dx, rc.right - kMinHotspotSize);
            rc.top = std::min(rc.top + dy, rc.bottom - kMinHotspotSize);
            break;
        case EDragPart::kHotspotTopRight:
            rc.right = std::max(rc.right + dx, rc.left + kMinHotspotSize);
            rc.top = std::min(rc.top + dy, rc.bottom - kMinHotspotSize);
            break;
        case EDragPart::kHotspotBottomLeft:
            rc.left = std::min(rc.left + dx, rc.right - kMinHotspotSize);
            rc.bottom = std::max(rc.bottom + dy, rc.top + kMinHotspotSize);
            break;
        case EDragPart::kHotspotBottomRight:
            rc.right = std::max(rc.right + dx, rc.left + kMinHotspotSize);
            rc.bottom = std::max(rc.bottom + dy, rc.top + kMinHotspotSize);
            break;
    }
    const bool bHotspotPart = part == EDragPart::kHotspot || part == EDragPart::kHotspotTopLeft ||
                              part == EDragPart::kHotspotTopRight ||
                              part == EDragPart::kHotspotBottomLeft ||
                              part == EDragPart::kHotspotBottomRight;
    if (bHotspotPart) {
        // Any hotspot drag sets the exact flag, even one by (0, 0).
        r.m_bHotspotRectExact = 1;
    }
    return r;
}
