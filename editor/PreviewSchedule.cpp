/*
 * Walks the project's linked list of frames to find where a preview starts and which frame comes
 * next, skipping deleted frames only while bHideDeleted is set. Indexes count every frame in the
 * list, deleted or not.
 */
#include "editor/PreviewSchedule.h"

#include "project/model/DemoProject.h"

namespace {

bool Shown(const CFrameInfo& frame, bool bHideDeleted) {
    return !bHideDeleted || frame.m_bDeleted == 0;
}

}  // namespace

std::optional<uint32_t> NextPreviewFrame(const CFrameInfo& frame, uint32_t nIndex,
                                         bool bHideDeleted) {
    uint32_t n = nIndex + 1;
    // n follows p's index, so skipped frames still advance it.
    for (const CFrameInfo* p = frame.m_pNext; p != nullptr; p = p->m_pNext, ++n) {
        if (Shown(*p, bHideDeleted)) {
            return n;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> PreviewStartFrame(const CDemoProject& project, uint32_t nCurrent,
                                          bool bHideDeleted) {
    const CFrameInfo* pCurrent = project.FrameAt(nCurrent);
    const CFrameInfo* pFirst = project.FirstFrame();
    if (pCurrent == nullptr || pFirst == nullptr) {
        return std::nullopt;
    }
    const bool bCurrentShown = Shown(*pCurrent, bHideDeleted);
    // The current frame starts the preview only when a shown frame follows it; a shown last frame
    // starts over from the beginning.
    if (bCurrentShown && NextPreviewFrame(*pCurrent, nCurrent, bHideDeleted)) {
        return nCurrent;
    }
    if (!bCurrentShown) {
        // A hidden current frame passes the start to the next shown frame after it.
        if (auto nNext = NextPreviewFrame(*pCurrent, nCurrent, bHideDeleted)) {
            return nNext;
        }
    }
    // Nothing left to play after the current frame: from the start again.
    if (Shown(*pFirst, bHideDeleted)) {
        return 0u;
    }
    // When the first frame is hidden, the start is the next shown frame after it, or nothing when
    // no frame is shown.
    return NextPreviewFrame(*pFirst, 0, bHideDeleted);
}
