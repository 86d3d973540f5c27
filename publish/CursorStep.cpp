/*
 * Places the cursor's bitmaps in the movie and hands clicks and key presses to CClickEffects.
 * AddInputEffects turns a frame into an SState, and AddCursorMotion interpolates from it across
 * the frame. Both go through Want, which holds the latest state back until a later movie frame is
 * asked for, so only the last state per movie frame reaches Write. Write compares with what the
 * segment shows and places, moves or removes the halo, shadow and cursor bitmaps, built once per
 * cursor image. Finish must follow the last frame, or its pending cursor is never written.
 */
#include "publish/CursorStep.h"

#include <algorithm>
#include <cmath>

#include "project/model/CursorImage.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "project/stream/CursorLook.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "swf/SwfBitmapRect.h"

struct CCursorStep::SObjects {
    SCursorBitmapSet set;
    CSwfBitmapRect* pCursor = nullptr;
    CSwfBitmapRect* pShadow = nullptr;
    CSwfBitmapRect* pHalo = nullptr;
};

namespace {

CSwfBitmapRect* MakeBitmap(SPublishContext& context, const SCursorBitmap& bitmap, uint16_t layer) {
    // SWF bitmap sides are 16-bit, so a larger side gives no bitmap rather than a truncated one.
    if (bitmap.Empty() || bitmap.nWidth > 0xFFFF || bitmap.nHeight > 0xFFFF) {
        return nullptr;
    }
    const int32_t twips = context.geometry.nTwips;
    auto rect = std::make_unique<CSwfBitmapRect>(
        0, 0, bitmap.nWidth * twips - 1, bitmap.nHeight * twips - 1,
        CSwfDefineBitsLossless::TrueColor(uint16_t(bitmap.nWidth), uint16_t(bitmap.nHeight),
                                          bitmap.pixels, true));
    rect->SetLayer(layer);
    return &context.Keep(std::move(rect));
}

}  // namespace

CCursorStep::CCursorStep(SPublishContext& context) : m_context(context), m_clicks(context) {
    m_random.Seed(1234);
}

CCursorStep::~CCursorStep() = default;

CCursorStep::SObjects& CCursorStep::ObjectsOf(const CCursorImage& image) {
    // Kept through unique_ptr in the map, so the returned reference stays valid as more images are
    // added.
    std::unique_ptr<SObjects>& objects = m_objects[&image];
    if (!objects) {
        const CCursorImageTable& table = m_context.project.m_CursorImages;
        objects = std::make_unique<SObjects>();
        objects->set =
            BuildCursorBitmaps(image, table.m_nWidth, table.m_nHeight, m_context.settings.m_cursor);
        objects->pCursor = MakeBitmap(m_context, objects->set.cursor, kLayerCursor);
        objects->pShadow = MakeBitmap(m_context, objects->set.shadow, kLayerCursorShadow);
        objects->pHalo = MakeBitmap(m_context, objects->set.halo, kLayerCursorHalo);
    }
    return *objects;
}

void CCursorStep::Write(uint32_t at, const SState& state) {
    CSwfFrame& frame = m_context.segments.FrameShowing(at);
    const int32_t twips = m_context.geometry.nTwips;
    auto parts = [&](const SState& s, auto&& each) {
        if (s.pImage == nullptr) {
            return;
        }
        SObjects& objects = ObjectsOf(*s.pImage);
        // The halo's corner sits nHaloRadius pixels up and left of the cursor point; the shadow
        // sits at the fixed shadow offset.
        const int32_t r = objects.set.nHaloRadius;
        if (s.bHalo && objects.pHalo != nullptr) {
            each(*objects.pHalo, (s.nX - r) * twips, (s.nY - r) * twips);
        }
        if (s.bShadow && objects.pShadow != nullptr) {
            each(*objects.pShadow, (s.nX + kShadowOffsetX) * twips,
                 (s.nY + kShadowOffsetY) * twips);
        }
        if (s.bCursor && objects.pCursor != nullptr) {
            each(*objects.pCursor, s.nX * twips, s.nY * twips);
        }
    };
    // A different image or set of visible parts replaces the placements, taking the old ones from
    // m_shown; a change of place alone moves them; an identical state writes nothing.
    if (!m_shown.Same(state)) {
        parts(m_shown, [&](CSwfBitmapRect& part, int32_t, int32_t) { frame.RemoveObject(part); });
        parts(state, [&](CSwfBitmapRect& part, int32_t x, int32_t y) {
            part.SetTranslate(x, y);
            frame.AddObject(part);
        });
    } else if (state.nX != m_shown.nX || state.nY != m_shown.nY) {
        // A move keeps the placement and its depth, so a long movie does not run out of them.
        parts(state, [&](CSwfBitmapRect& part, int32_t x, int32_t y) {
            part.SetTranslate(x, y);
            frame.MoveObject(part);
        });
    }
    m_shown = state;
}

void CCursorStep::Want(uint32_t at, const SState& state) {
    // Asking for the same movie frame again replaces the pending state: three short frames that
    // all fall on movie frame 40 leave only the third's cursor.
    if (m_bPending && at != m_nPendingAt) {
        Write(m_nPendingAt, m_pending);
    }
    m_bPending = true;
    m_nPendingAt = at;
    m_pending = state;
}

void CCursorStep::StartSegment() {
    // The pending state belongs to the segment that is ending, so it is written before m_shown is
    // cleared for the new segment's empty display list.
    Finish();
    m_shown = SState();
}

void CCursorStep::Finish() {
    if (m_bPending) {
        Write(m_nPendingAt, m_pending);
        m_bPending = false;
    }
}

bool CCursorStep::ChangesOnlyCursor(const CFrameInfo& frame) {
    return frame.m_nDuration != 0 && !frame.HasTalkBubble() && !frame.HasHotspot() &&
           !frame.HasSound() && !frame.HasChapter() && frame.m_nFrameEffect == kEffectNone &&
           frame.m_bZoom == 0 && frame.m_bFrameUrl == 0 && frame.m_bFrameGoto == 0 &&
           frame.m_bResync == 0 && frame.m_bClickDown == 0 && frame.m_bClickUp == 0 &&
           frame.m_bKeyDown == 0 && frame.m_bKeyUp == 0;
}

void CCursorStep::AddInputEffects(const CFrameInfo& frame) {
    const CPublishSettings& settings = m_context.settings;
    const uint32_t first = m_context.nNextFrame;
    const SCursorShown shown =
        CursorShownIn(frame, m_context.project.m_CursorImages, settings.m_cursor);
    SState state;
    // With no cursor shown the state stays empty, and writing it removes whatever was on show.
    if (shown.Any()) {
        state.pImage = shown.pImage;
        state.bCursor = shown.bCursor;
        state.bShadow = shown.bShadow;
        state.bHalo = shown.bHalo;
        state.nX = shown.nX + m_context.area.nX;
        state.nY = shown.nY + m_context.area.nY;
    }
    Want(first, state);
    m_frameState = state;

    // Sounds never start in movie frame 0.
    const uint32_t soundAt = std::max<uint32_t>(first, 1);
    if (frame.m_bClickDown != 0) {
        // The ring needs a known cursor position and centres on the hotspot of the frame's table
        // cursor, or on the cursor position itself when there is no such image.
        if (frame.m_nCursorX != kCursorUnknown) {
            const CCursorImage* pImage = TableCursorOf(frame, m_context.project.m_CursorImages);
            const int32_t hotX = pImage != nullptr ? pImage->m_nHotX : 0;
            const int32_t hotY = pImage != nullptr ? pImage->m_nHotY : 0;
            m_clicks.AddRing(first, frame.m_nCursorX + hotX + m_context.area.nX,
                             frame.m_nCursorY + hotY + m_context.area.nY);
        }
        if (settings.m_bClickSound) {
            m_clicks.StartSound(kSoundClickDown, soundAt);
        }
    }
    if (frame.m_bClickUp != 0 && settings.m_bClickSound) {
        // When the same frame also has a mouse-down, the up sound follows three movie frames
        // later.
        m_clicks.StartSound(kSoundClickUp, soundAt + (frame.m_bClickDown != 0 ? 3 : 0));
    }
    if ((frame.m_bKeyDown != 0 || frame.m_bKeyUp != 0) && settings.m_bKeySound) {
        AddKeySound(first);
    }
}

void CCursorStep::AddKeySound(uint32_t first) {
    // Four sounds taken in turn at random, so that typing does not sound mechanical.
    const uint32_t pick = m_random.Next() * 4 / 32768;
    // Key sounds start two movie frames early, but not before frame 1: first 10 gives 8, first 2
    // gives 2, first 0 gives 1.
    const uint32_t at = first > 2 ? first - 2 : std::max<uint32_t>(1, first);
    m_clicks.StartSound(EClickSound(kSoundKey1Down + int(pick)), at);
}

void CCursorStep::AddCursorMotion(const CFrameInfo& frame, uint32_t first, uint32_t end) {
    const SState& state = m_frameState;
    // Only a frame of at least two movie frames, played at its recorded duration and with a known
    // end position, gets a path.
    if (state.pImage == nullptr || end <= first + 1 ||
        frame.m_nDuration != frame.m_nRecordedDuration || frame.m_nCursorEndX == kCursorEndNone) {
        return;
    }
    const uint32_t n = end - first;
    // A move lasting more than half a second is not interpolated; the cursor stays put until a
    // later frame places it.
    if (int64_t(double(n) * m_context.fMovieFrameMs) > 500) {
        return;
    }
    const double dx = double(frame.m_nCursorEndX - frame.m_nCursorX) / n;
    const double dy = double(frame.m_nCursorEndY - frame.m_nCursorY) / n;
    // Any direction counts as movement: left and up are interpolated as well.
    if (dx == 0 && dy == 0) {
        return;
    }
    double x = frame.m_nCursorX;
    double y = frame.m_nCursorY;
    SState moved = state;
    // Steps k = 1 to n - 1 fill the movie frames in between and leave the end point to the next
    // frame: from x 100 to 110 over n = 5 they give 102, 104, 106, 108.
    for (uint32_t k = 1; k < n; ++k) {
        x += dx;
        y += dy;
        const auto px = int32_t(std::lround(x)) + m_context.area.nX;
        const auto py = int32_t(std::lround(y)) + m_context.area.nY;
        if (px != moved.nX || py != moved.nY) {
            moved.nX = px;
            moved.nY = py;
            Want(first + k, moved);
        }
    }
}
