// The RGBA picture the player draws into, and the paints that fill a path's coverage.
#pragma once

#include <cstdint>
#include <vector>

#include "player/Characters.h"
#include "player/Geometry.h"

// Premultiplied 0xAARRGGBB pixels, top row first.
struct SPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    void Reset(int w, int h, uint32_t fill) {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
    }
};

// Per-pixel coverage 0..255 that limits drawing to masked areas; empty for none.
struct SMask {
    std::vector<uint8_t> coverage;
    bool Active() const { return !coverage.empty(); }
};

// One fill's colour source, set up for one drawing: `toDevice` maps the style's own space
// (gradient square, bitmap pixels) to picture pixels.
class CPaint {
public:
    static CPaint Solid(uint32_t argb, const SCxform& cx);
    static CPaint Gradient(const SFillStyle& style, const SMatrix& toDevice, const SCxform& cx);
    // `bitmap` may be null (a missing bitmap paints nothing, as other players do).
    static CPaint Bitmap(const SFillStyle& style, const SBitmap* bitmap, const SMatrix& toDevice,
                         const SCxform& cx);

    // Blends the paint into row y of `picture` where `coverage` (indexed by x) and the mask
    // allow.
    void Fill(SPicture& picture, const SMask& mask, int y, int x0, int x1,
              const float* coverage) const;
    bool Visible() const { return m_eKind != EKind::None; }

private:
    enum class EKind : uint8_t { None, Solid, Linear, Radial, Bitmap };
    uint32_t Sample(double u, double v) const;

    EKind m_eKind = EKind::None;
    uint32_t m_nColor = 0;
    SMatrix m_fromDevice;
    std::vector<uint32_t> m_lut;  // 256 premultiplied gradient colours
    uint8_t m_nSpread = 0;
    const SBitmap* m_pBitmap = nullptr;
    bool m_bRepeat = false;
    bool m_bSmooth = true;
    SCxform m_cxform;
    bool m_bCxform = false;
};

uint32_t PremultiplyArgb(uint32_t argb);
