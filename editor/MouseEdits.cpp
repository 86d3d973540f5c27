/*
 * Applies one mouse command from the editor to a frame record and reports whether it changed
 * anything. MouseState takes the click, visibility and cursor fields before and after the command,
 * so a command that leaves all six as they were returns false.
 */
#include "editor/MouseEdits.h"

#include <tuple>

#include "project/model/Hotspot.h"

namespace {

auto MouseState(const CFrameRecord& f) {
    return std::tuple(f.m_bClickDown, f.m_bClickUp, f.m_bMouseHidden, f.m_bShowMouse, f.m_nCursorX,
                      f.m_nCursorY);
}

}  // namespace

bool ApplyMouseCommand(CFrameRecord& frame, EMouseCommand command) {
    const auto before = MouseState(frame);
    switch (command) {
        case EMouseCommand::kNone:
            frame.SetClickEffect(false, false);
            break;
        case EMouseCommand::kDownClick:
            frame.SetClickEffect(true, false);
            break;
        case EMouseCommand::kUpClick:
            frame.SetClickEffect(false, true);
            break;
        case EMouseCommand::kHide:
            // The mouse is shown exactly when it was hidden, so pressing Hide again undoes it.
            CHotspot::SetShowMouse(frame, frame.m_bMouseHidden != 0);
            break;
        case EMouseCommand::kRestore: {
            // Moving the cursor counts only when a recorded position exists to go back to.
            const bool bMoved =
                frame.m_nRecCursorX != kCursorUnknown && (frame.m_nCursorX != frame.m_nRecCursorX ||
                                                          frame.m_nCursorY != frame.m_nRecCursorY);
            // Restore also undoes "Hide": the mouse is shown again.
            if (!frame.m_bClickEdited && !bMoved && frame.m_bMouseHidden == 0 &&
                frame.m_bShowMouse != 0) {
                // The click is not edited, the cursor is not moved and the mouse is already shown,
                // so nothing changes.
                break;
            }
            if (frame.m_bClickEdited) {
                // The recorded click comes back, and the frame no longer counts as click-edited.
                frame.m_bClickDown = frame.m_bRecClickDown;
                frame.m_bClickUp = frame.m_bRecClickUp;
                frame.m_bClickEdited = 0;
            }
            if (bMoved) {
                frame.m_nCursorX = frame.m_nRecCursorX;
                frame.m_nCursorY = frame.m_nRecCursorY;
            }
            CHotspot::SetShowMouse(frame, true);
            break;
        }
    }
    return MouseState(frame) != before;
}
