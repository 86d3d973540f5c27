// The cursor in the movie: its bitmaps (cursor, shadow, halo) made once per publish for each
// cursor picture the movie shows, placed where each frame puts the cursor and moved smoothly
// through a frame; and the marks of clicks and key presses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "publish/ClickEffects.h"
#include "publish/PublishRandom.h"

class CCursorImage;
class CFrameInfo;
class CSwfBitmapRect;
struct SPublishContext;

inline constexpr uint16_t kLayerCursorHalo = 59998;
inline constexpr uint16_t kLayerCursorShadow = 59999;
inline constexpr uint16_t kLayerCursor = 60000;

class CCursorStep {
public:
    explicit CCursorStep(SPublishContext& context);
    ~CCursorStep();

    // The frame changes nothing but the cursor's place: no bubble, hotspot, sound, chapter,
    // effect, zoom, link, pause, click or key press.
    static bool ChangesOnlyCursor(const CFrameInfo& frame);

    // Clicks and key presses at the frame's start, and the cursor where the frame shows it.
    void AddInputEffects(const CFrameInfo& frame);
    // The cursor's way through the frame, which lasts movie frames `first` to `end` - 1.
    void AddCursorMotion(const CFrameInfo& frame, uint32_t first, uint32_t end);
    // A new segment starts with nothing on show.
    void StartSegment();
    // Writes what is still pending once the walk is over.
    void Finish();

private:
    struct SObjects;
    // What the movie shows of the cursor from one movie frame on; positions in picture pixels.
    struct SState {
        const CCursorImage* pImage = nullptr;
        bool bCursor = false;
        bool bShadow = false;
        bool bHalo = false;
        int32_t nX = 0;
        int32_t nY = 0;

        bool Same(const SState& other) const {
            return pImage == other.pImage && bCursor == other.bCursor && bShadow == other.bShadow &&
                   bHalo == other.bHalo;
        }
    };

    SObjects& ObjectsOf(const CCursorImage& image);
    // The cursor shows as `state` from movie frame `at` on; written once a later frame is asked
    // for, so that frames folded into one movie frame leave only their last position.
    void Want(uint32_t at, const SState& state);
    void Write(uint32_t at, const SState& state);
    void AddKeySound(uint32_t first);

    SPublishContext& m_context;
    CClickEffects m_clicks;
    CPublishRandom m_random;
    std::map<const CCursorImage*, std::unique_ptr<SObjects>> m_objects;

    SState m_frameState;  // where the frame being laid out put the cursor
    bool m_bPending = false;
    uint32_t m_nPendingAt = 0;
    SState m_pending;
    SState m_shown;  // what is on the display list of the current segment
};
