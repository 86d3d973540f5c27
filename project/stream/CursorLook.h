// How a published movie shows the recorded cursor: the bitmaps made from a cursor picture (the
// cursor, its soft shadow and its coloured halo) and where a frame puts them. The movie, the
// editor's preview and `quillo frame --overlays` all draw from these, so they agree.
#pragma once

#include <cstdint>
#include <vector>

class CCursorImage;
class CCursorImageTable;
class CFrameInfo;

// The mouse options of a publish.
struct SCursorLookSettings {
    bool bDisplay = true;          // "Display mouse"
    bool bHighlight = false;       // "Highlight mouse": a halo under the cursor
    bool bShadow = false;          // "Add mouse shadow"
    bool bHiddenActivity = false;  // "Show hidden activity": hidden cursors show the halo alone
    uint32_t crColor = 0x00FFFF;   // "Color" of the halo and the click ring, 0x00BBGGRR
};

// Pixels 0xAARRGGBB with straight alpha, rows top to bottom.
struct SCursorBitmap {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
};

struct SCursorBitmapSet {
    SCursorBitmap cursor;
    SCursorBitmap shadow;     // empty without "Add mouse shadow"
    SCursorBitmap halo;       // empty without "Highlight mouse"
    int32_t nHaloRadius = 0;  // the halo reaches this far beyond the cursor on every side
    int32_t nHotX = 0;
    int32_t nHotY = 0;
};

inline constexpr int32_t kShadowOffsetX = 2;
inline constexpr int32_t kShadowOffsetY = 1;
// The halo's strength at its brightest, out of 255.
inline constexpr int32_t kHaloMaxAlpha = 60;

// The bitmaps of one cursor picture of `width` x `height` pixels (the table's size).
SCursorBitmapSet BuildCursorBitmaps(const CCursorImage& image, int32_t width, int32_t height,
                                    const SCursorLookSettings& settings);

// What a frame shows of the cursor, at recorded-area pixel (nX, nY).
struct SCursorShown {
    const CCursorImage* pImage = nullptr;  // null: nothing at all
    bool bCursor = false;
    bool bShadow = false;
    bool bHalo = false;
    int32_t nX = 0;
    int32_t nY = 0;

    bool Any() const { return pImage != nullptr && (bCursor || bShadow || bHalo); }
};

// The table picture of the frame's cursor, or null when the frame has none there (its cursor
// then lives only in the stream's pictures).
const CCursorImage* TableCursorOf(const CFrameInfo& frame, const CCursorImageTable& table);

// Whether and how the frame shows its cursor with these options.
SCursorShown CursorShownIn(const CFrameInfo& frame, const CCursorImageTable& table,
                           const SCursorLookSettings& settings);

// Draws the shown parts over a picture of 0x00RRGGBB pixels whose recorded area starts at
// (originX, originY): halo, then shadow, then the cursor, each at its own place.
void DrawCursorLook(std::vector<uint32_t>& picture, int32_t width, int32_t height, int32_t originX,
                    int32_t originY, const SCursorBitmapSet& set, const SCursorShown& shown);
