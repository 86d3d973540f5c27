/*
 * Places the picture of an Image hotspot on its sprite's timeline as one kept bitmap rectangle. It
 * is added at a stepped alpha in each fade frame and removed in the frame after. The held frame
 * stops the timeline, so the fade-out frames run only when a script sends the timeline there. The
 * frame after them takes the picture away and stops again.
 */
#include "publish/HotspotImage.h"

#include <algorithm>

#include "swf/SwfAction.h"
#include "swf/SwfBitmapRect.h"
#include "swf/SwfMovie.h"

namespace {

constexpr int32_t kOpaque = 256;  // colour transform multiplier of 1 (8.8 fixed point)

}  // namespace

SImageFadeOut DrawImageHotspot(const SImageHotspotLook& look, CSwfMovie& timeline, uint32_t first,
                               std::unique_ptr<CSwfDefineBitsLossless> bitmap,
                               const KeepObject& keep) {
    const int32_t tw = look.nTwips;
    // The product is taken in 64 bits, and the scaled size is never below 1 pixel.
    const int64_t w = std::max<int64_t>(1, int64_t(bitmap->Width()) * look.nWidthPct / 100);
    const int64_t h = std::max<int64_t>(1, int64_t(bitmap->Height()) * look.nHeightPct / 100);
    const int32_t x = look.rc.left * tw;
    const int32_t y = look.rc.top * tw;
    auto& picture = static_cast<CSwfBitmapRect&>(keep(std::make_unique<CSwfBitmapRect>(
        x, y, int32_t(x + w * tw - 1), int32_t(y + h * tw - 1), std::move(bitmap))));
    // Alpha multiplier for the held frame: transparency 25 gives 256 × 75 / 100 = 192.
    const int32_t full = kOpaque * (100 - std::clamp(look.nTransparency, 0, 100)) / 100;
    auto show = [&](uint32_t frame, int32_t level) {
        picture.SetColorTransform(false, level != kOpaque, kOpaque, kOpaque, kOpaque, level, 0, 0,
                                  0, 0);
        timeline.GetFrame(frame).AddObject(picture);
    };

    uint32_t at = first;
    const auto in = uint32_t(std::max(0, look.nFadeInFrames));
    for (uint32_t k = 0; k < in; ++k, ++at) {
        // Steps up towards full without reaching it: in = 3 and full = 256 give 64, 128 and 192.
        show(at, int32_t(full * int64_t(k + 1) / (in + 1)));
        timeline.GetFrame(at + 1).RemoveObject(picture);
    }
    show(at, full);
    timeline.GetFrame(at).AddAction(CSwfAction::Stop());

    SImageFadeOut out{at + 1, uint32_t(std::max(0, look.nFadeOutFrames))};
    for (uint32_t k = 0; k < out.nLength; ++k) {
        timeline.GetFrame(out.nFirst + k).RemoveObject(picture);
        // Mirrors the fade-in: nLength = 3 gives 192, 128 and 64.
        show(out.nFirst + k, int32_t(full * int64_t(out.nLength - k) / (out.nLength + 1)));
    }
    CSwfFrame& gone = timeline.GetFrame(out.nFirst + out.nLength);
    gone.RemoveObject(picture);
    gone.AddAction(CSwfAction::Stop());
    return out;
}
