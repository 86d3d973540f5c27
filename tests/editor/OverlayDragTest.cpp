// What a press on the preview takes hold of, and how a drag changes the frame record.
#include <gtest/gtest.h>

#include "editor/OverlayDrag.h"

namespace {

// Turns the hotspot on at the given rect and leaves everything else default except the pointer X,
// set to -1; the kNewPointer drag at the end expects DragOverlay to overwrite it.
CFrameRecord FrameWithHotspot(SRect rc) {
    CFrameRecord frame;
    frame.m_bHotspot = 1;
    frame.m_rcHotspot = rc;
    frame.m_nPointerX = -1;
    return frame;
}

// Only the bubble rect is set; each test adds the pointer itself.
CBubbleLayout BubbleAt(SRect rcBubble) {
    CBubbleLayout layout;
    layout.rcBubble = rcBubble;
    return layout;
}

// Every press uses tolerance 4. The tip at (40,40) is taken from (42,38), 2 away on each axis;
// corner handles reach outside the rect, so (102,98) takes the top-left corner and (199,161), 1
// off each way, the bottom-right. The point (170,150) lies in both the hotspot (100..200,
// 100..160) and the bubble (150..260, 130..190), so m_bHotspotOverText alone decides which one is
// taken.
TEST(OverlayDrag, PressFindsHandlesBeforeBodiesAndHonoursTheStacking) {
    CFrameRecord frame = FrameWithHotspot({100, 100, 200, 160});
    std::optional<CBubbleLayout> layout = BubbleAt({150, 130, 260, 190});
    layout->bPointer = true;
    layout->pointer[0] = {40, 40};
    const struct {
        int32_t x, y;
        uint8_t bOverText;
        EDragPart expected;
    } cases[] = {
        {42, 38, 1, EDragPart::kPointerTip},
        {102, 98, 1, EDragPart::kHotspotTopLeft},
        {199, 161, 1, EDragPart::kHotspotBottomRight},
        {120, 120, 1, EDragPart::kHotspot},
        // Where bubble and hotspot overlap, the one drawn on top is taken.
        {170, 150, 1, EDragPart::kHotspot},
        {170, 150, 0, EDragPart::kBubble},
        {240, 180, 1, EDragPart::kBubble},
        {10, 300, 1, EDragPart::kNone},
    };
    // The frame is shared by all cases, so each one sets the stacking flag before its press.
    for (const auto& c : cases) {
        frame.m_bHotspotOverText = c.bOverText;
        EXPECT_EQ(HitTestOverlays(frame, layout, c.x, c.y, 4, false), c.expected)
            << c.x << "," << c.y;
    }
    // With the last argument true, a press inside the bubble gives kNewPointer instead of kBubble.
    EXPECT_EQ(HitTestOverlays(frame, layout, 240, 180, 4, true), EDragPart::kNewPointer);
    // Without a hotspot or bubble nothing is taken.
    frame.m_bHotspot = 0;
    // With the hotspot off and no layout, even a point inside the old hotspot rect hits nothing.
    EXPECT_EQ(HitTestOverlays(frame, std::nullopt, 120, 120, 4, false), EDragPart::kNone);
}

// Each handle point from SelectionHandles is pressed with tolerance 1 and must take hold of the
// matching part, in order: for the bubble its body and then the pointer tip at (40,190); for the
// hotspot the corners top-left, top-right, bottom-left, bottom-right. The bubble sits clear of the
// hotspot, so no press lands on both.
TEST(OverlayDrag, HandlesOfTheSelectionSitWhereAPressTakesHoldOfItsParts) {
    CFrameRecord frame = FrameWithHotspot({100, 100, 200, 160});
    frame.m_bHotspotOverText = 0;
    std::optional<CBubbleLayout> layout = BubbleAt({220, 30, 300, 70});
    layout->bPointer = true;
    layout->pointer[0] = {40, 190};
    const struct {
        EOverlaySelection selection;
        SRect outline;
        std::vector<EDragPart> parts;
    } cases[] = {
        {EOverlaySelection::kBubble,
         {220, 30, 300, 70},
         {EDragPart::kBubble, EDragPart::kPointerTip}},
        {EOverlaySelection::kHotspot,
         {100, 100, 200, 160},
         {EDragPart::kHotspotTopLeft, EDragPart::kHotspotTopRight, EDragPart::kHotspotBottomLeft,
          EDragPart::kHotspotBottomRight}},
    };
    for (const auto& c : cases) {
        const SOverlayHandles handles = SelectionHandles(frame, layout, c.selection);
        ASSERT_TRUE(handles.outline.has_value());
        EXPECT_EQ(*handles.outline, c.outline);
        // Sizes are checked first so that the index loop below never reads past either vector.
        ASSERT_EQ(handles.points.size(), c.parts.size());
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(
                HitTestOverlays(frame, layout, handles.points[i].x, handles.points[i].y, 1, false),
                c.parts[i])
                << i;
        }
    }
    // Nothing selected, or the selected overlay is not on this frame: no marks.
    EXPECT_TRUE(SelectionHandles(frame, layout, EOverlaySelection::kNone).points.empty());
    // With the hotspot off and no layout, neither selection gives an outline or points.
    frame.m_bHotspot = 0;
    const SOverlayHandles none = SelectionHandles(frame, std::nullopt, EOverlaySelection::kHotspot);
    EXPECT_TRUE(none.points.empty());
    EXPECT_FALSE(none.outline.has_value());
    EXPECT_FALSE(
        SelectionHandles(frame, std::nullopt, EOverlaySelection::kBubble).outline.has_value());
}

// After the part come the press point and then the offset: the kNewPointer case puts the pointer
// at (60+100, 70-40) = (160,30).
TEST(OverlayDrag, DragsMoveAndSizeWithoutTurningTheHotspotInsideOut) {
    const CFrameRecord start = [] {
        CFrameRecord f = FrameWithHotspot({100, 100, 200, 160});
        f.m_bHotspotRectExact = 0;
        f.m_nBubbleX = 50;
        f.m_nBubbleY = 60;
        return f;
    }();
    // A body move shifts all four edges by (15,-5) and sets m_bHotspotRectExact, which started at
    // 0.
    const CFrameRecord moved = DragOverlay(start, EDragPart::kHotspot, 0, 0, 15, -5);
    EXPECT_EQ(moved.m_rcHotspot, (SRect{115, 95, 215, 155}));
    EXPECT_EQ(moved.m_bHotspotRectExact, 1);
    // A corner pulled past the opposite one stops short of it.
    const CFrameRecord squeezed =
        DragOverlay(start, EDragPart::kHotspotBottomRight, 0, 0, -300, -300);
    // The bottom-right corner, pulled back by 300, is held 4 past the top-left one, which leaves a
    // rect 4 by 4.
    EXPECT_EQ(squeezed.m_rcHotspot, (SRect{100, 100, 104, 104}));
    // The top-left corner moves by the whole offset (100-20 = 80, 100-30 = 70) while the
    // bottom-right stays put.
    const CFrameRecord grown = DragOverlay(start, EDragPart::kHotspotTopLeft, 0, 0, -20, -30);
    EXPECT_EQ(grown.m_rcHotspot, (SRect{80, 70, 200, 160}));
    // A bubble drag adds the offset to the bubble position (50+7, 60+9) and leaves the hotspot and
    // its exact flag alone.
    const CFrameRecord bubble = DragOverlay(start, EDragPart::kBubble, 0, 0, 7, 9);
    EXPECT_EQ(bubble.m_nBubbleX, 57);
    EXPECT_EQ(bubble.m_nBubbleY, 69);
    EXPECT_EQ(bubble.m_rcHotspot, start.m_rcHotspot);
    EXPECT_EQ(bubble.m_bHotspotRectExact, 0);
    const CFrameRecord pointer = DragOverlay(start, EDragPart::kNewPointer, 60, 70, 100, -40);
    EXPECT_EQ(pointer.m_nPointerX, 160);
    EXPECT_EQ(pointer.m_nPointerY, 30);
}

}  // namespace
