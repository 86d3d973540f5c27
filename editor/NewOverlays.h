// Where an overlay that the user switches on for a frame first lies: a hotspot on the frame's
// recorded click, and a talk bubble wrapped and placed inside the shown picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/model/FrameInfo.h"

class CDemoProject;

// The recorded click of the frame, in picture pixels: the cursor's hot spot when the frame was
// recorded with a press or release of a button. False when the frame has none.
bool RecordedClickPoint(const CFrameRecord& frame, const CDemoProject& project, int32_t& x,
                        int32_t& y);

// Centres the frame's hotspot on its recorded click, keeping the hotspot's size and keeping it
// inside the picture; a frame without a click keeps the hotspot where it is.
void CentreHotspotOnClick(CFrameRecord& frame, const CDemoProject& project);

// The widest a wrapped bubble line may be, in picture pixels: half the picture.
int32_t BubbleWrapWidth(const CDemoProject& project);

// The lines broken at spaces so that none is wider than `width` pixels in the frame's bubble
// font; a word wider than that stands on a line of its own.
std::vector<std::u16string> WrapBubbleLines(const std::vector<std::u16string>& lines,
                                            const CFrameRecord& frame, const CDemoProject& project,
                                            int32_t width);

// Moves the frame's bubble the least so that it lies inside the picture; a bubble larger than
// the picture keeps its top left corner in it.
void KeepBubbleInside(CFrameRecord& frame, const CDemoProject& project);
