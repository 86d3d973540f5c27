// One step of the editor's history for the links that lay a sound over the frames after its own:
// which frame's sound each frame continues, how far into it and as which follower. A frame edit
// changes one frame's record; synchronising a sound also changes these links on the frames that
// follow, so both go into one step.
#pragma once

#include <QUndoCommand>
#include <functional>
#include <vector>

#include "project/model/DemoProject.h"

struct SSyncLink {
    CFrameInfo* pFrame = nullptr;
    CFrameInfo* pOwner = nullptr;
    int32_t nOffset = 0;
    int32_t nIndex = 0;
    int16_t nNaturalDuration = 0;
};

// The links of every frame of `project`.
std::vector<SSyncLink> SnapshotSyncLinks(const CDemoProject& project);

class CSyncLinksCommand : public QUndoCommand {
public:
    // `before` was taken before the change, which is already made; `shown` runs after every
    // undo and redo.
    CSyncLinksCommand(const CDemoProject& project, std::vector<SSyncLink> before,
                      std::function<void()> shown, QUndoCommand* pParent = nullptr);

    void undo() override;
    void redo() override;

private:
    void Apply(const std::vector<SSyncLink>& links);

    std::vector<SSyncLink> m_before;
    std::vector<SSyncLink> m_after;
    std::function<void()> m_shown;
    bool m_bApplied = true;
};
