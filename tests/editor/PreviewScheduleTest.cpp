// The order in which the preview plays frames: from the current one to the end, leaving out
// deleted frames only while they are hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/PreviewSchedule.h"
#include "project/model/DemoProject.h"

namespace {

// One frame per character; 'D' marks a deleted frame.
void Fill(CDemoProject& project, const std::string& frames) {
    for (char c : frames) {
        auto pFrame = std::make_unique<CFrameInfo>();
        pFrame->m_bDeleted = c == 'D' ? 1 : 0;
        project.AppendFrame(std::move(pFrame));
    }
}

// The 0-based frames a preview started at `nCurrent` shows, in order.
std::vector<uint32_t> Played(const CDemoProject& project, uint32_t nCurrent, bool bHide) {
    std::vector<uint32_t> played;
    std::optional<uint32_t> n = PreviewStartFrame(project, nCurrent, bHide);
    while (n && played.size() <= project.FrameCount()) {
        played.push_back(*n);
        n = NextPreviewFrame(*project.FrameAt(*n), *n, bHide);
    }
    return played;
}

TEST(PreviewSchedule, PlaysToTheEndSkippingDeletedFramesOnlyWhileHidden) {
    const struct {
        const char* name;
        std::string frames;
        uint32_t nCurrent;
        bool bHide;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"from the current frame", ".....", 2, false, {2, 3, 4}},
        {"deleted frames shown while not hidden", ".D.D.", 0, false, {0, 1, 2, 3, 4}},
        {"hidden deleted frames left out", ".D.DD.", 0, true, {0, 2, 5}},
        {"a hidden current frame starts at the next shown", "..DD.", 2, true, {4}},
        {"at the last frame it starts over", "....", 3, false, {0, 1, 2, 3}},
        {"after the last shown frame it starts over at the first shown", "D.D.D", 3, true, {1, 3}},
        {"a single frame plays once", ".", 0, false, {0}},
        {"nothing to play when every frame is hidden", "DDD", 1, true, {}},
        {"nothing to play in an empty project", "", 0, false, {}},
    };
    for (const auto& c : cases) {
        CDemoProject project;
        Fill(project, c.frames);
        EXPECT_EQ(Played(project, c.nCurrent, c.bHide), c.expected) << c.name;
    }
}

}  // namespace
