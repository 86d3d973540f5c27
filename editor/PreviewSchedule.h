// Which frames the editor's preview plays, in order: every frame from the current one to the
// last, leaving out frames marked deleted while deleted frames are hidden.
#pragma once

#include <cstdint>
#include <optional>

class CDemoProject;
class CFrameInfo;

// The frame a preview started at 0-based index `nCurrent` shows first: the current frame, or
// the next shown one when it is hidden. With no shown frame after it, the preview starts over
// from the first shown frame. Nothing when no frame is shown at all.
std::optional<uint32_t> PreviewStartFrame(const CDemoProject& project, uint32_t nCurrent,
                                          bool bHideDeleted);

// The frame shown after `frame`, which is at 0-based index `nIndex`; nothing at the end.
std::optional<uint32_t> NextPreviewFrame(const CFrameInfo& frame, uint32_t nIndex,
                                         bool bHideDeleted);
