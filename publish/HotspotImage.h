// The picture of an "Image" hotspot in its sprite: faded in, held, and, when the hotspot's time
// is over, faded out by the frames after the held one.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/Rect.h"
#include "publish/HotspotStyles.h"

class CSwfDefineBitsLossless;
class CSwfMovie;

struct SImageHotspotLook {
    SRect rc;                 // movie pixels; the picture's top-left corner is rc's
    int32_t nTwips = 20;      // units per pixel
    int32_t nWidthPct = 100;  // shown size in percent of the picture's own
    int32_t nHeightPct = 100;
    int32_t nTransparency = 0;  // percent
    int32_t nFadeInFrames = 0;  // movie frames
    int32_t nFadeOutFrames = 0;
};

struct SImageFadeOut {
    uint32_t nFirst = 0;   // first frame of the fade-out part of the hotspot timeline
    uint32_t nLength = 0;  // its movie frames, the frame that takes the picture away included
};

// Draws the picture of `bitmap` (width x height pixels) from frame `first` of `timeline`: the
// fade-in, then the held frame, which stops the timeline; the fade-out follows it.
SImageFadeOut DrawImageHotspot(const SImageHotspotLook& look, CSwfMovie& timeline, uint32_t first,
                               std::unique_ptr<CSwfDefineBitsLossless> bitmap,
                               const KeepObject& keep);
