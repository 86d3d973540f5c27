/*
 * Turns the picture each frame shows into bitmaps in the movie. Prepare sizes the canvas and makes
 * the bitmap maker, plus a colour table when the palette is large enough. Before each Place,
 * TakeShownPicture loads the compositor's pixels into the canvas. Place then finds the changed
 * rectangles, or takes the whole picture, drops noise, makes bitmaps, adds them to movie frames
 * (faded if asked) and removes earlier bitmaps they cover. m_placed tracks what is on show in the
 * current segment; StartSegment clears it and forces the next Place to draw the whole picture.
 */
#include "publish/PictureStep.h"

#include <algorithm>

#include "imaging/ChangeFinder.h"
#include "project/stream/FrameCompositor.h"
#include "publish/MovieLayers.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "swf/SwfBitmapRect.h"

CPictureStep::CPictureStep(SPublishContext& context) : m_context(context) {}

void CPictureStep::Prepare() {
    const CPublishSettings& settings = m_context.settings;
    // A fixed seed starts the random sequence that bitmap making uses from the same point on every
    // Prepare.
    m_random.Seed(1234);
    // Transparent bitmaps need advanced compression and no video export. With a web page they are
    // also allowed only when it shows the movie at full size (display width 0).
    m_bTransparency = settings.m_bAdvancedCompression && !settings.m_bVideoExport &&
                      (!settings.m_bCreateWebPage || settings.m_nDisplayWidth == 0);
    // Uses the context's picture size, which a panned recording makes larger than the movie.
    m_canvas.Allocate(m_context.nPictureWidth, m_context.nPictureHeight);
    m_pBitmaps = std::make_unique<CFrameBitmaps>(m_context.geometry.nTwips, settings.JpegQuality(),
                                                 m_context.prompter);
    // A palette of 10 colours or fewer gets no colour table, and the bitmaps are made without one.
    if (const int32_t k = settings.PaletteSize(); k > 10) {
        m_pColors = std::make_unique<CPublishColorTable>();
        m_pColors->Build(m_context.project, m_context.compositor, uint32_t(k));
        m_pBitmaps->SetColorTable(m_pColors.get());
    }
}

void CPictureStep::TakeShownPicture() {
    const CPixelPicture& shown = m_context.compositor.ShownPicture();
    // A picture of another size leaves the canvas as it was, so Place compares unchanged pixels.
    if (shown.m_nWidth == m_canvas.nWidth && shown.m_nHeight == m_canvas.nHeight) {
        m_canvas.current = shown.m_Pixels;
    }
}

void CPictureStep::StartSegment() {
    m_placed.clear();
    m_bRedrawWhole = true;
}

void CPictureStep::Release() {
    // Assigning a fresh canvas frees both picture buffers.
    m_canvas = SPublishCanvas();
    m_pBitmaps->ClearCaches();
}

// Grows the area by 4 pixels across and 1 pixel up and down, then clamps it to the picture. An
// area touching the left edge grows only rightward, one ending at the right edge only leftward.
// Example on a 100 x 50 picture: {10, 5, 20, 8} becomes {8, 4, 22, 9}.
SRect CPictureStep::Widened(SRect rc) const {
    const int32_t W = m_canvas.nWidth;
    const int32_t H = m_canvas.nHeight;
    if (rc.left == 0) {
        rc.right += 4;
    } else if (rc.right == W - 1) {
        rc.left -= 4;
    } else {
        rc.left -= 2;
        rc.right += 2;
    }
    rc.top -= 1;
    rc.bottom += 1;
    rc.left = std::max(0, rc.left);
    rc.top = std::max(0, rc.top);
    rc.right = std::min(W - 1, rc.right);
    rc.bottom = std::min(H - 1, rc.bottom);
    return rc;
}

// Counts the pixels in `rc` that differ between the current and previous picture; the area is
// noise when that count is at most the filter. With filter 3, an area with 3 changed pixels is
// dropped. A filter of 0 keeps every area.
bool CPictureStep::IsNoise(const SRect& rc) const {
    const uint32_t filter = m_context.settings.m_nNoiseFilter;
    if (filter == 0) {
        return false;
    }
    uint32_t changed = 0;
    for (int32_t y = rc.top; y <= rc.bottom; ++y) {
        const size_t row = size_t(y) * m_canvas.nWidth;
        for (int32_t x = rc.left; x <= rc.right; ++x) {
            changed += m_canvas.current[row + x] != m_canvas.previous[row + x] ? 1 : 0;
        }
    }
    return changed <= filter;
}

// Removes the matching entries from m_placed and, in the same pass, their objects from frame `at`,
// so the list and the movie stay in step.
void CPictureStep::RemovePlacedIf(CSwfFrame& at, const std::function<bool(const SPlaced&)>& which) {
    std::erase_if(m_placed, [&](const SPlaced& placed) {
        const bool remove = which(placed);
        if (remove) {
            at.RemoveObject(*placed.pObject);
        }
        return remove;
    });
}

// Only placements lying wholly inside `rc` go; a partly overlapped one stays on show.
void CPictureStep::RemoveCovered(const SRect& rc, CSwfFrame& at) {
    RemovePlacedIf(at, [&](const SPlaced& placed) {
        return placed.rc.left >= rc.left && placed.rc.top >= rc.top &&
               placed.rc.right <= rc.right && placed.rc.bottom <= rc.bottom;
    });
}

void CPictureStep::RemovePlacements(const CSwfObject& object, CSwfFrame& at) {
    RemovePlacedIf(at, [&](const SPlaced& placed) { return placed.pObject == &object; });
}

CSwfBitmapRect* CPictureStep::Place(SPlacement how) {
    const int32_t W = m_canvas.nWidth;
    const int32_t H = m_canvas.nHeight;
    // After StartSegment, the first Place draws the whole picture even when not asked to.
    const bool whole = how.bWhole || m_bRedrawWhole;
    std::vector<SRect> rects;
    if (whole) {
        rects.push_back({0, 0, W - 1, H - 1});
    } else {
        CChangeFinder finder(m_canvas.previous.data(), m_canvas.current.data(), W, H);
        rects = finder.FindChanges();
    }
    // Reset before the loop, so PlacedAny stays false when no areas are found or every area is
    // noise.
    m_bRedrawWhole = false;
    m_bPlacedAny = false;
    const int32_t twips = m_context.geometry.nTwips;
    const uint32_t at = m_context.nNextFrame;
    const uint32_t fadeFrames = how.nFadeFrames;
    CSwfBitmapRect* pDeferred = nullptr;
    for (SRect rc : rects) {
        // A whole-picture placement is never treated as noise.
        if (!whole && IsNoise(rc)) {
            continue;
        }
        // Zoomed frames are always opaque and their areas stay exactly as found. Unzoomed opaque
        // areas are widened.
        const bool transparency = m_bTransparency && !how.bZoomed;
        if (!transparency && !how.bZoomed) {
            rc = Widened(rc);
        }
        // True only when the bitmap goes straight into one frame, with no deferral and no fade.
        const bool placedAsIs = !how.bDefer && fadeFrames <= 1;
        SMadeBitmap made = m_pBitmaps->Make(rc, m_canvas, transparency, m_random, placedAsIs);
        // A new bitmap is handed to the context, which keeps it alive until the movie is written.
        // Otherwise a cached bitmap of the same area is reused.
        CSwfBitmapRect& bitmap = made.pNew ? m_context.Keep(std::move(made.pNew)) : *made.pShared;
        bitmap.SetLayer(kLayerPicture);
        CSwfFrame& first = m_context.Frame(at);
        if (made.pShared) {
            // The shape may still show from an earlier placement; that one ends here, so the new
            // placement lies above whatever was placed since.
            RemovePlacements(bitmap, first);
        }
        CSwfBitmapRect* pShown = &bitmap;
        if (how.bDefer) {
            pDeferred = &bitmap;
        } else if (fadeFrames > 1) {
            // The copies fade in over the fade length, each removed when the next one shows;
            // the first emits the bitmap the others share.
            for (uint32_t k = 1; k <= fadeFrames; ++k) {
                // Copies after the first share the bitmap and cover the same area in twips. With
                // 20 twips per pixel and rc.left 10, rc.right 19, that is 200 to 399.
                CSwfBitmapRect& copy =
                    k == 1 ? bitmap
                           : m_context.Keep(std::make_unique<CSwfBitmapRect>(
                                 rc.left * twips, rc.top * twips, (rc.right + 1) * twips - 1,
                                 (rc.bottom + 1) * twips - 1, bitmap));
                copy.SetLayer(kLayerPicture);
                // With 4 fade frames the copies get alpha 64, 128, 192 and 256, so the last one
                // shows fully.
                const int32_t alpha = int32_t(std::min<uint32_t>(256, 256 * k / fadeFrames));
                copy.SetColorTransform(false, true, 256, 256, 256, alpha, 0, 0, 0, 0);
                m_context.Frame(at + k - 1).AddObject(copy);
                // Every copy but the last leaves in the next frame, so one copy shows at a time
                // and the last one stays.
                if (k < fadeFrames) {
                    m_context.Frame(at + k).RemoveObject(copy);
                }
                pShown = &copy;
            }
            // Keeps Finish's movie length past the fade's last frame.
            m_context.nLastEffectFrame = std::max(m_context.nLastEffectFrame, at + fadeFrames - 1);
        } else {
            first.AddObject(bitmap);
        }
        // Covered bitmaps go once the new one shows fully.
        CSwfFrame& covered =
            m_context.Frame(at + (fadeFrames > 1 && !how.bDefer ? fadeFrames - 1 : 0));
        // A bitmap with transparency leaves what lies beneath visible, so the bitmaps it covers
        // stay.
        if (!bitmap.HasAlpha()) {
            RemoveCovered(rc, covered);
        }
        // Records the object actually on show (the last fade copy), so later removals act on it.
        m_placed.push_back({pShown, rc});
        m_bPlacedAny = true;
    }
    // With several deferred areas, only the last bitmap made is returned.
    return pDeferred;
}
