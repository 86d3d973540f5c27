/*
 * Keeps the sync links of every frame from before and after an edit, and writes one set or the
 * other back onto the frames, calling `m_shown` after each write. The after set is snapshotted in
 * the constructor, so the command must be built once the change is already in place.
 */
#include "editor/SyncLinksCommand.h"

std::vector<SSyncLink> SnapshotSyncLinks(const CDemoProject& project) {
    std::vector<SSyncLink> links;
    for (CFrameInfo* p = project.FirstFrame(); p != nullptr; p = p->m_pNext) {
        links.push_back(
            {p, p->m_pSyncOwner, p->m_nSyncOffset, p->m_nSyncIndex, p->m_nNaturalDuration});
    }
    return links;
}

CSyncLinksCommand::CSyncLinksCommand(const CDemoProject& project, std::vector<SSyncLink> before,
                                     std::function<void()> shown, QUndoCommand* pParent)
    : QUndoCommand(pParent),
      m_before(std::move(before)),
      m_after(SnapshotSyncLinks(project)),
      m_shown(std::move(shown)) {}

// Writes each recorded field back through the stored frame pointer, then runs the callback so the
// view can catch up.
void CSyncLinksCommand::Apply(const std::vector<SSyncLink>& links) {
    for (const SSyncLink& link : links) {
        link.pFrame->m_pSyncOwner = link.pOwner;
        link.pFrame->m_nSyncOffset = link.nOffset;
        link.pFrame->m_nSyncIndex = link.nIndex;
        link.pFrame->m_nNaturalDuration = link.nNaturalDuration;
    }
    if (m_shown) {
        m_shown();
    }
}

void CSyncLinksCommand::undo() {
    Apply(m_before);
}

void CSyncLinksCommand::redo() {
    // QUndoStack::push calls redo at once; the change is already made, so that first call only
    // clears the flag and every later redo restores `m_after`.
    if (m_bApplied) {
        m_bApplied = false;
        return;
    }
    Apply(m_after);
}
