/*
 * Turns a fill style into a colour source and composites it, source over, into one row of a
 * premultiplied picture. The factories fix the kind, the colour transform and the inverse of the
 * style-to-device matrix once per drawing. Fill then maps each covered pixel centre back into
 * style space and takes its colour from the solid value, a 256-entry gradient table or a bitmap
 * sample. Coverage and the optional mask scale each source before Blend, and a paint left in kind
 * None draws nothing.
 */
#include <algorithm>
#include <cmath>

#include "player/Picture.h"

// Multiplies each colour channel by alpha/255, rounding to nearest; opaque colours come back
// unchanged. For 0x80FF0000, red becomes (255 * 128 + 127) / 255 = 128, giving 0x80800000.
uint32_t PremultiplyArgb(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255) {
        return argb;
    }
    auto pm = [a](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | pm(argb >> 16 & 0xFF) << 16 | pm(argb >> 8 & 0xFF) << 8 | pm(argb & 0xFF);
}

namespace {

// Divides each channel by alpha with rounding, clamped to 255; zero alpha returns 0, so there is
// no division by zero. At alpha 128 a channel of 128 becomes 255.
uint32_t Unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) {
        return a == 0 ? 0 : p;
    }
    auto up = [a](uint32_t v) { return std::min(255u, (v * 255 + a / 2) / a); };
    return a << 24 | up(p >> 16 & 0xFF) << 16 | up(p >> 8 & 0xFF) << 8 | up(p & 0xFF);
}

// Source over destination, both premultiplied, the source scaled by `k` (0..256).
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t k) {
    if (k >= 256 && (src >> 24) == 255) {
        return src;
    }
    // A k of 256 leaves alpha as it is, while a k of 128 halves it: alpha 255 becomes 127, and the
    // destination keeps 128/255 of itself.
    const uint32_t sa = ((src >> 24) * k) >> 8;
    const uint32_t inv = 255 - sa;
    uint32_t out = 0;
    // The alpha byte goes through the same arithmetic as the colour bytes, so the result alpha is
    // sa plus the destination alpha times inv / 255.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = ((src >> shift & 0xFF) * k) >> 8;
        const uint32_t d = dst >> shift & 0xFF;
        out |= std::min(255u, s + (d * inv + 127) / 255) << shift;
    }
    return out;
}

// Interpolates each byte, alpha included, on straight colours; t of 0.25 from 0 to 200 gives 50.
uint32_t Lerp(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double va = a >> shift & 0xFF;
        const double vb = b >> shift & 0xFF;
        out |= static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << shift;
    }
    return out;
}

}  // namespace

CPaint CPaint::Solid(uint32_t argb, const SCxform& cx) {
    CPaint p;
    // The colour transform works on straight colour, so premultiplying comes after it; a result
    // with zero alpha makes the paint None.
    p.m_nColor = PremultiplyArgb(cx.Apply(argb));
    p.m_eKind = (p.m_nColor >> 24) == 0 ? EKind::None : EKind::Solid;
    return p;
}

CPaint CPaint::Gradient(const SFillStyle& style, const SMatrix& toDevice, const SCxform& cx) {
    CPaint p;
    // Invert writes the inverse into m_fromDevice; a singular matrix or a style without stops
    // leaves the paint None.
    if (!toDevice.Invert(p.m_fromDevice) || style.stops.empty()) {
        return p;
    }
    p.m_eKind = style.kind == SFillStyle::EKind::Linear ? EKind::Linear : EKind::Radial;
    p.m_nSpread = style.spread;
    p.m_lut.resize(256);
    std::vector<SGradientStop> stops = style.stops;
    for (auto& s : stops) {
        s.color = cx.Apply(s.color);
    }
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        uint32_t c = stops.front().color;
        // Past the last ratio the last colour holds; otherwise the first later stop whose ratio
        // reaches t ends the search. Two stops at one ratio give span 0 and f of 1, the later
        // colour. With stops at 0 and 0.5, entry 51 has t = 0.2 and f = 0.4.
        if (t >= stops.back().ratio) {
            c = stops.back().color;
        } else {
            for (size_t k = 1; k < stops.size(); ++k) {
                if (t <= stops[k].ratio) {
                    const double span = stops[k].ratio - stops[k - 1].ratio;
                    const double f = span <= 0 ? 1.0 : (t - stops[k - 1].ratio) / span;
                    c = t < stops[k - 1].ratio ? stops[k - 1].color
                                               : Lerp(stops[k - 1].color, stops[k].color, f);
                    break;
                }
            }
        }
        p.m_lut[static_cast<size_t>(i)] = PremultiplyArgb(c);
    }
    return p;
}

CPaint CPaint::Bitmap(const SFillStyle& style, const SBitmap* bitmap, const SMatrix& toDevice,
                      const SCxform& cx) {
    CPaint p;
    if (bitmap == nullptr || bitmap->pixels.empty() || !toDevice.Invert(p.m_fromDevice)) {
        return p;
    }
    p.m_eKind = EKind::Bitmap;
    // Only the pointer is kept, so the bitmap has to outlive the paint.
    p.m_pBitmap = bitmap;
    p.m_bRepeat = style.repeat;
    p.m_bSmooth = style.smooth;
    p.m_cxform = cx;
    p.m_bCxform = !cx.Identity();
    return p;
}

// u and v are in bitmap pixels; Fill calls this only for a Bitmap paint, whose pointer the factory
// checked.
uint32_t CPaint::Sample(double u, double v) const {
    const SBitmap& bm = *m_pBitmap;
    // Repeat wraps with a modulo corrected for negatives, so -1 in a width of 4 becomes 3;
    // otherwise coordinates clamp to the edge pixel.
    auto wrap = [this](int i, int n) {
        if (m_bRepeat) {
            i %= n;
            return i < 0 ? i + n : i;
        }
        return std::clamp(i, 0, n - 1);
    };
    if (!m_bSmooth) {
        const int x = wrap(static_cast<int>(std::floor(u)), bm.width);
        const int y = wrap(static_cast<int>(std::floor(v)), bm.height);
        return bm.pixels[static_cast<size_t>(y) * static_cast<size_t>(bm.width) +
                         static_cast<size_t>(x)];
    }
    // The half-pixel shift puts texel centres on whole coordinates, and the weights are in 256ths.
    // For u = 2.75, the shifted 2.25 gives x0 = 2 and wx = 64: a quarter of pixel 3 and three
    // quarters of pixel 2.
    u -= 0.5;
    v -= 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    const uint32_t wx = static_cast<uint32_t>((u - fu) * 256),
                   wy = static_cast<uint32_t>((v - fv) * 256);
    const size_t w = static_cast<size_t>(bm.width);
    const size_t xa = static_cast<size_t>(wrap(x0, bm.width)),
                 xb = static_cast<size_t>(wrap(x0 + 1, bm.width));
    const size_t ya = static_cast<size_t>(wrap(y0, bm.height)),
                 yb = static_cast<size_t>(wrap(y0 + 1, bm.height));
    const uint32_t p00 = bm.pixels[ya * w + xa], p10 = bm.pixels[ya * w + xb];
    const uint32_t p01 = bm.pixels[yb * w + xa], p11 = bm.pixels[yb * w + xb];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = (p00 >> shift & 0xFF) * (256 - wx) + (p10 >> shift & 0xFF) * wx;
        const uint32_t bot = (p01 >> shift & 0xFF) * (256 - wx) + (p11 >> shift & 0xFF) * wx;
        out |= ((top * (256 - wy) + bot * wy + 32768) >> 16) << shift;
    }
    return out;
}

void CPaint::Fill(SPicture& picture, const SMask& mask, int y, int x0, int x1,
                  const float* coverage) const {
    if (m_eKind == EKind::None) {
        return;
    }
    uint32_t* row = &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width)];
    const uint8_t* maskRow =
        mask.Active() ? &mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(picture.width)]
                      : nullptr;
    const double py = y + 0.5;
    // A bitmap drawn at its own size on whole pixels: every pixel centre lands on a bitmap
    // pixel's centre, so sampling is a lookup (what the bilinear weights of 0 give exactly).
    const SMatrix& f = m_fromDevice;
    const bool unit = m_eKind == EKind::Bitmap && !m_bCxform && f.a == 1 && f.b == 0 && f.c == 0 &&
                      f.d == 1 && f.tx == std::floor(f.tx) && f.ty == std::floor(f.ty) &&
                      std::fabs(f.tx) < 1e9 && std::fabs(f.ty) < 1e9;
    // In this path v depends only on y, so one source row serves the whole span and x is only
    // shifted by tx.
    if (unit) {
        const SBitmap& bm = *m_pBitmap;
        auto wrap = [this](int64_t i, int n) {
            if (m_bRepeat) {
                i %= n;
                return static_cast<size_t>(i < 0 ? i + n : i);
            }
            return static_cast<size_t>(std::clamp<int64_t>(i, 0, n - 1));
        };
        const uint32_t* source = &bm.pixels[wrap(y + static_cast<int64_t>(f.ty), bm.height) *
                                            static_cast<size_t>(bm.width)];
        const auto dx = static_cast<int64_t>(f.tx);
        for (int x = x0; x < x1; ++x) {
            // Coverage 0..1 becomes 0..256 with rounding, then the mask scales it; coverage 0.5
            // under mask 255 gives 128.
            uint32_t k = static_cast<uint32_t>(coverage[x] * 256.0f + 0.5f);
            if (maskRow != nullptr) {
                k = (k * maskRow[x] + 127) / 255;
            }
            if (k != 0) {
                row[x] = Blend(row[x], source[wrap(x + dx, bm.width)], k);
            }
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        uint32_t k = static_cast<uint32_t>(coverage[x] * 256.0f + 0.5f);
        if (maskRow != nullptr) {
            k = (k * maskRow[x] + 127) / 255;
        }
        if (k == 0) {
            continue;
        }
        uint32_t src = m_nColor;
        if (m_eKind != EKind::Solid) {
            const double px = x + 0.5;
            const double u = m_fromDevice.a * px + m_fromDevice.c * py + m_fromDevice.tx;
            const double v = m_fromDevice.b * px + m_fromDevice.d * py + m_fromDevice.ty;
            if (m_eKind == EKind::Bitmap) {
                src = Sample(u, v);
                if (m_bCxform) {
                    src = PremultiplyArgb(m_cxform.Apply(Unpremultiply(src)));
                }
            } else {
                // A linear gradient spans u from -16384 to 16384 across 0..1, so u = 0 gives 0.5;
                // a radial one uses the distance from the origin over the radius 16384.
                double t = m_eKind == EKind::Linear ? (u + 16384.0) / 32768.0
                                                    : std::sqrt(u * u + v * v) / 16384.0;
                // Spread 1 reflects, turning 1.3 into 0.7 and -0.3 into 0.3; spread 2 repeats,
                // turning 1.3 into 0.3; any other value clamps to the end colours below.
                if (m_nSpread == 1) {
                    t = std::fmod(std::fabs(t), 2.0);
                    t = t > 1 ? 2 - t : t;
                } else if (m_nSpread == 2) {
                    t -= std::floor(t);
                }
                const int i = std::clamp(static_cast<int>(t * 255.0 + 0.5), 0, 255);
                src = m_lut[static_cast<size_t>(i)];
            }
        }
        row[x] = Blend(row[x], src, k);
    }
}
