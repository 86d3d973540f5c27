/*
 * Places the overlays that the user newly switches on: a hotspot centred on the frame's recorded
 * click, and a talk bubble whose lines are wrapped at half the picture and whose position is
 * pulled inside the picture. Bubble measurements use WholePicture, a view of the whole picture at
 * the project's recorded size. ShiftInside gives the offset that both placements use on each axis.
 */
#include "editor/NewOverlays.h"

#include <algorithm>

#include "editor/bubble/BubbleFont.h"
#include "editor/bubble/BubbleLayout.h"
#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/model/TalkBubble.h"

namespace {

// The shift that brings [lo, hi) inside [0, size), or brings lo to 0 when it cannot fit.
int32_t ShiftInside(int32_t lo, int32_t hi, int32_t size) {
    // With size 100, [90, 110) gives -10, [-5, 20) gives 5, and [-5, 150) gives 5 because it
    // cannot fit.
    if (hi - lo >= size || lo < 0) {
        return -lo;
    }
    return hi > size ? size - hi : 0;
}

SBubbleView WholePicture(const CDemoProject& project) {
    SBubbleView view;
    view.nShownWidth = project.m_nWidth;
    view.nShownHeight = project.m_nHeight;
    view.nRecordedWidth = project.m_nWidth;
    view.nRecordedHeight = project.m_nHeight;
    return view;
}

}  // namespace

bool RecordedClickPoint(const CFrameRecord& frame, const CDemoProject& project, int32_t& x,
                        int32_t& y) {
    // When the click was edited, the recorded flags decide, so changing the click effect does not
    // remove the frame's click point.
    const bool clicked = frame.m_bClickEdited != 0
                             ? frame.m_bRecClickDown != 0 || frame.m_bRecClickUp != 0
                             : frame.m_bClickDown != 0 || frame.m_bClickUp != 0;
    if (!clicked || frame.m_nCursorX == kCursorUnknown || frame.m_nCursorY == kCursorUnknown) {
        return false;
    }
    x = frame.m_nCursorX;
    y = frame.m_nCursorY;
    const CCursorImageTable& table = project.m_CursorImages;
    // When a table cursor is found, its hot spot offset is added to the cursor position; otherwise
    // the cursor position itself is the click point.
    if (frame.m_bCursorFromTable != 0 && table.m_bPresent) {
        if (const CCursorImage* pImage = table.Find(frame.m_hCursor, frame.m_nCursorSource)) {
            x += pImage->m_nHotX;
            y += pImage->m_nHotY;
        }
    }
    return true;
}

void CentreHotspotOnClick(CFrameRecord& frame, const CDemoProject& project) {
    int32_t x = 0;
    int32_t y = 0;
    if (!RecordedClickPoint(frame, project, x, y)) {
        return;
    }
    SRect& rc = frame.m_rcHotspot;
    const int32_t w = rc.right - rc.left;
    const int32_t h = rc.bottom - rc.top;
    // The hotspot keeps its size around the click: a 40 by 20 hotspot with a click at (100, 50)
    // becomes (80, 40)-(120, 60).
    rc = {x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
    // Each axis is then shifted back inside the picture on its own.
    const int32_t dx = ShiftInside(rc.left, rc.right, project.m_nWidth);
    const int32_t dy = ShiftInside(rc.top, rc.bottom, project.m_nHeight);
    rc = {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

int32_t BubbleWrapWidth(const CDemoProject& project) {
    // At least 1, so a project narrower than 2 pixels still gives a positive width.
    return std::max(1, project.m_nWidth / 2);
}

std::vector<std::u16string> WrapBubbleLines(const std::vector<std::u16string>& lines,
                                            const CFrameRecord& frame, const CDemoProject& project,
                                            int32_t width) {
    const CLogFont& look = CTalkBubble(frame).Font(project);
    const CBubbleFont font(look, ScaledFontHeight(look.m_nHeight, WholePicture(project)));
    std::vector<std::u16string> out;
    for (const std::u16string& line : lines) {
        std::u16string current;
        std::size_t pos = 0;
        // pos runs up to line.size() inclusive, so the last word is taken once and an empty line
        // yields one empty line.
        while (pos <= line.size()) {
            const std::size_t space = std::min(line.find(u' ', pos), line.size());
            const std::u16string word = line.substr(pos, space - pos);
            const std::u16string longer = current.empty() ? word : current + u' ' + word;
            // A word joins the line unless the line already has text and the longer text would be
            // too wide, so a line's first word is taken whatever its width; repeated spaces give
            // empty words, which keep the extra spaces.
            if (!current.empty() && font.Width(longer) > width) {
                out.push_back(current);
                current = word;
            } else {
                current = longer;
            }
            pos = space + 1;
        }
        out.push_back(current);
    }
    return out;
}

void KeepBubbleInside(CFrameRecord& frame, const CDemoProject& project) {
    if (!frame.HasTalkBubble()) {
        return;
    }
    // LayoutBubble is given a CFrameInfo holding a copy of the record.
    CFrameInfo shown;
    static_cast<CFrameRecord&>(shown) = frame;
    const CBubbleLayout layout = LayoutBubble(project, shown, WholePicture(project));
    const SRect& rc = layout.rcBubble;
    // Only the bubble's stored position moves; a shift of 0 leaves it as it was.
    frame.m_nBubbleX += ShiftInside(rc.left, rc.right, project.m_nWidth);
    frame.m_nBubbleY += ShiftInside(rc.top, rc.bottom, project.m_nHeight);
}
