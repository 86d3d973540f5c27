// Rectangles, affine matrices and colour transforms of the display list.
#pragma once

#include <algorithm>
#include <cstdint>

// In movie units (twentieths of a pixel) unless said otherwise.
struct SRect {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool Empty() const { return xMax <= xMin || yMax <= yMin; }
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct SMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // This matrix applied after `inner`.
    SMatrix operator*(const SMatrix& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    void Apply(double x, double y, double& outX, double& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    double Determinant() const { return a * d - b * c; }
    // The inverse, or false when the matrix is singular.
    bool Invert(SMatrix& out) const {
        const double det = Determinant();
        if (det == 0 || det != det) {
            return false;
        }
        out.a = d / det;
        out.b = -b / det;
        out.c = -c / det;
        out.d = a / det;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

// Each channel becomes channel * mult + add (mult 1.0 = unchanged, add in 0..255 units).
struct SCxform {
    float mr = 1, mg = 1, mb = 1, ma = 1;
    float ar = 0, ag = 0, ab = 0, aa = 0;

    SCxform operator*(const SCxform& inner) const {
        return {mr * inner.mr,      mg * inner.mg,      mb * inner.mb,      ma * inner.ma,
                mr * inner.ar + ar, mg * inner.ag + ag, mb * inner.ab + ab, ma * inner.aa + aa};
    }
    bool Identity() const {
        return mr == 1 && mg == 1 && mb == 1 && ma == 1 && ar == 0 && ag == 0 && ab == 0 && aa == 0;
    }
    // Applies the transform to a straight (not premultiplied) 0xAARRGGBB colour.
    uint32_t Apply(uint32_t argb) const {
        auto ch = [](uint32_t v, float m, float a) {
            return static_cast<uint32_t>(std::clamp(v * m + a, 0.0f, 255.0f) + 0.5f);
        };
        const uint32_t a = ch(argb >> 24, ma, aa);
        const uint32_t r = ch((argb >> 16) & 0xFF, mr, ar);
        const uint32_t g = ch((argb >> 8) & 0xFF, mg, ag);
        const uint32_t b = ch(argb & 0xFF, mb, ab);
        return std::min(a, 255u) << 24 | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 |
               std::min(b, 255u);
    }
};
