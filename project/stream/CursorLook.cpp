/*
 * Turns a cursor-table picture into straight-alpha bitmaps and decides, frame by frame, which of
 * them to draw and where. BuildCursorBitmaps makes three bitmaps: the opaque cursor, a black
 * shadow taken from a 5x5 count of opaque neighbours, and a coloured halo that reaches nHaloRadius
 * beyond the cursor. CursorShownIn reads the frame's flags and the publish options into an
 * SCursorShown. DrawCursorLook then blends the chosen bitmaps over a 0x00RRGGBB picture through
 * DrawBitmap. The bitmaps depend only on the picture, its size and the options, so they can be
 * built once per picture and reused for every frame.
 */
#include "project/stream/CursorLook.h"

#include <algorithm>
#include <cmath>

#include "project/model/CursorImage.h"
#include "project/model/FrameInfo.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Swaps the red and blue bytes, turning 0x00BBGGRR into 0x00RRGGBB; the default 0x00FFFF becomes
// 0xFFFF00.
uint32_t RgbOf(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Straight-alpha "over" per colour channel, rounded to nearest by the +127; the result's top byte
// stays 0, like the picture's 0x00RRGGBB pixels. Example: a halo pixel of alpha 60 and red 255
// over black gives (255*60+127)/255 = 60.
uint32_t Blend(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Each bitmap pixel is clipped against the picture on its own, so a bitmap partly or wholly off
// the edges draws only what lies inside; picture must hold width*height pixels. Pixels with alpha
// 0 leave the picture untouched.
void DrawBitmap(std::vector<uint32_t>& picture, int32_t width, int32_t height, int32_t left,
                int32_t top, const SCursorBitmap& bitmap) {
    for (int32_t y = 0; y < bitmap.nHeight; ++y) {
        const int64_t py = int64_t(top) + y;
        if (py < 0 || py >= height) {
            continue;
        }
        for (int32_t x = 0; x < bitmap.nWidth; ++x) {
            const int64_t px = int64_t(left) + x;
            const uint32_t src = bitmap.pixels[size_t(y) * size_t(bitmap.nWidth) + size_t(x)];
            if (px < 0 || px >= width || (src >> 24) == 0) {
                continue;
            }
            uint32_t& dst = picture[size_t(py) * size_t(width) + size_t(px)];
            dst = Blend(src, dst);
        }
    }
}

}  // namespace

SCursorBitmapSet BuildCursorBitmaps(const CCursorImage& image, int32_t width, int32_t height,
                                    const SCursorLookSettings& settings) {
    SCursorBitmapSet set;
    set.nHotX = image.m_nHotX;
    set.nHotY = image.m_nHotY;
    // Negative sizes count as zero; a zero size, or a picture whose pixel count differs from
    // width*height, yields a set with only the hotspot and empty bitmaps, which DrawBitmap draws
    // as nothing.
    const size_t count = size_t(std::max(0, width)) * size_t(std::max(0, height));
    if (count == 0 || image.m_pPixels.size() != count) {
        return set;
    }
    SCursorBitmap& cursor = set.cursor;
    cursor.nWidth = width;
    cursor.nHeight = height;
    cursor.pixels.resize(count);
    // The opaque mask is kept apart from the colours, so the shadow and halo tests do not depend
    // on a pixel's colour.
    std::vector<uint8_t> opaque(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t px = image.m_pPixels[i];
        opaque[i] = px != kCursorPixelTransparent ? 1 : 0;
        // The inverting value becomes opaque white: a movie cannot invert what lies below.
        cursor.pixels[i] = opaque[i] != 0 ? kOpaque | (px & 0xFFFFFF) : 0;
    }
    // Places outside the cursor count as transparent, which lets the shadow and halo look past the
    // edges without their own bounds checks.
    auto isOpaque = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               opaque[size_t(y) * size_t(width) + size_t(x)] != 0;
    };

    if (settings.bShadow) {
        SCursorBitmap& shadow = set.shadow;
        shadow.nWidth = width;
        shadow.nHeight = height;
        shadow.pixels.resize(count);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // n counts the opaque pixels in the 5x5 square round (x, y), 0 to 25, so the
                // shadow's alpha 4*n runs from 0 to 100 and its colour is black; a pixel deep
                // inside the cursor gets 100.
                uint32_t n = 0;
                for (int32_t dy = -2; dy <= 2; ++dy) {
                    for (int32_t dx = -2; dx <= 2; ++dx) {
                        n += isOpaque(x + dx, y + dy) ? 1 : 0;
                    }
                }
                shadow.pixels[size_t(y) * size_t(width) + size_t(x)] = (4 * n) << 24;
            }
        }
    }

    if (settings.bHighlight) {
        // The radius grows with the cursor: a 32x32 picture gives r = 21 and a 74x74 halo. d is
        // r*sqrt(2), and because dist never exceeds r, each contribution (d - dist) / d lies
        // between 1 at the centre and about 0.29 at the rim.
        const int32_t r = (width + height) / 3;
        const double d = r * std::sqrt(2.0);
        SCursorBitmap& halo = set.halo;
        set.nHaloRadius = r;
        halo.nWidth = width + 2 * r;
        halo.nHeight = height + 2 * r;
        std::vector<double> v(size_t(halo.nWidth) * size_t(halo.nHeight), 0.0);
        for (int32_t qy = 0; qy < height; ++qy) {
            for (int32_t qx = 0; qx < width; ++qx) {
                if (!isOpaque(qx, qy)) {
                    continue;
                }
                // Every opaque cursor pixel adds a cone to the disc of radius r round its place,
                // shifted by r so the indices stay inside the halo; overlapping cones add up, so
                // dense parts of the cursor glow stronger. The cost is the number of opaque pixels
                // times (2r+1)^2.
                for (int32_t dy = -r; dy <= r; ++dy) {
                    for (int32_t dx = -r; dx <= r; ++dx) {
                        const double dist = std::sqrt(double(dx * dx + dy * dy));
                        if (dist <= r) {
                            v[size_t(qy + r + dy) * size_t(halo.nWidth) + size_t(qx + r + dx)] +=
                                (d - dist) / d;
                        }
                    }
                }
            }
        }
        const uint32_t rgb = RgbOf(settings.crColor);
        halo.pixels.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // The summed strength is capped at kHaloMaxAlpha and truncated, so a sum below 1 gives
            // a fully transparent pixel, stored as 0.
            const auto alpha = uint32_t(std::min<double>(v[i], kHaloMaxAlpha));
            halo.pixels[i] = alpha == 0 ? 0 : (alpha << 24) | rgb;
        }
    }
    return set;
}

const CCursorImage* TableCursorOf(const CFrameInfo& frame, const CCursorImageTable& table) {
    // A table picture is returned only when the table exists, the frame says its cursor comes from
    // it, the table has a positive size and the found picture holds exactly width*height pixels,
    // which is what BuildCursorBitmaps needs to build non-empty bitmaps.
    if (!table.m_bPresent || frame.m_bCursorFromTable == 0 || table.m_nWidth <= 0 ||
        table.m_nHeight <= 0) {
        return nullptr;
    }
    const CCursorImage* pImage = table.Find(frame.m_hCursor, frame.m_nCursorSource);
    if (pImage == nullptr ||
        pImage->m_pPixels.size() != size_t(table.m_nWidth) * size_t(table.m_nHeight)) {
        return nullptr;
    }
    return pImage;
}

SCursorShown CursorShownIn(const CFrameInfo& frame, const CCursorImageTable& table,
                           const SCursorLookSettings& settings) {
    SCursorShown shown;
    // Nothing is shown without the display option, a cursor handle or a known position, or while
    // the frame hides the mouse.
    if (!settings.bDisplay || frame.m_hCursor == 0 || frame.m_bMouseHidden != 0 ||
        frame.m_nCursorX == kCursorUnknown) {
        return shown;
    }
    // A hotspot frame that neither shows the mouse, nor keeps the hotspot shown, nor ignores
    // clicks shows no cursor.
    if (frame.HasHotspot() && frame.m_bShowMouse == 0 && frame.m_bHotspotShowUntil == 0 &&
        frame.m_bIgnoreClick == 0) {
        return shown;
    }
    // A cursor the recording did not show appears only with "Show hidden activity", and then only
    // as its halo: bCursor and bShadow stay false.
    const bool hidden = frame.m_bCursorNotShown != 0;
    if (hidden && !settings.bHiddenActivity) {
        return shown;
    }
    // pImage is null when the cursor has no usable table picture; Any() is then false and the
    // frame shows nothing, whatever the flags say.
    shown.pImage = TableCursorOf(frame, table);
    shown.bCursor = !hidden;
    shown.bShadow = settings.bShadow && !hidden;
    shown.bHalo = settings.bHighlight;
    shown.nX = frame.m_nCursorX;
    shown.nY = frame.m_nCursorY;
    return shown;
}

void DrawCursorLook(std::vector<uint32_t>& picture, int32_t width, int32_t height, int32_t originX,
                    int32_t originY, const SCursorBitmapSet& set, const SCursorShown& shown) {
    // Nothing is drawn when no part is shown or the picture does not hold width*height pixels, the
    // size DrawBitmap indexes by.
    if (!shown.Any() || picture.size() != size_t(width) * size_t(height)) {
        return;
    }
    const int32_t x = originX + shown.nX;
    const int32_t y = originY + shown.nY;
    // The order halo, shadow, cursor keeps the cursor on top. The halo is moved up and left by its
    // radius so that it surrounds the cursor bitmap, whose top-left corner sits at the shown
    // position; the shadow is moved by kShadowOffsetX and kShadowOffsetY, (2, 1). nHotX and nHotY
    // are not used here.
    if (shown.bHalo) {
        DrawBitmap(picture, width, height, x - set.nHaloRadius, y - set.nHaloRadius, set.halo);
    }
    if (shown.bShadow) {
        DrawBitmap(picture, width, height, x + kShadowOffsetX, y + kShadowOffsetY, set.shadow);
    }
    if (shown.bCursor) {
        DrawBitmap(picture, width, height, x, y, set.cursor);
    }
}
