// Shape records into edges grouped by style.
#include <algorithm>

#include "player/ByteReader.h"
#include "player/CharacterReader.h"

namespace {

// A cap on the total of each style kind across all style arrays of one shape.
constexpr size_t kMaxStyles = 65535;

uint32_t StyleCount(CByteReader& in, bool extended) {
    uint32_t n = in.U8();
    // The 0xFF escape to a 16-bit count applies only to the extended form (shape version 2 and
    // up).
    if (n == 0xFF && extended) {
        n = in.U16();
    }
    return n;
}

std::vector<SGradientStop> ReadGradient(CByteReader& in, int version, SFillStyle& style) {
    const uint8_t head = in.U8();
    // The low four bits give the stop count, and from version 4 the top two give the spread; zero
    // stops go to in.Fail.
    const unsigned count = head & 0x0Fu;
    if (version >= 4) {
        style.spread = (head >> 6) & 3u;
    }
    std::vector<SGradientStop> stops;
    for (unsigned i = 0; i < count; ++i) {
        SGradientStop stop;
        // The stored ratio 0..255 becomes 0..1, and colours carry alpha from version 3.
        stop.ratio = in.U8() / 255.0;
        stop.color = in.Color(version >= 3);
        stops.push_back(stop);
    }
    if (stops.empty()) {
        in.Fail("gradient without colours");
    }
    return stops;
}

SFillStyle ReadFill(CByteReader& in, int version) {
    SFillStyle s;
    const uint8_t type = in.U8();
    // 0x00 is solid, 0x10, 0x12 and 0x13 are the three gradient kinds, and 0x40 to 0x43 are
    // bitmaps; 0x40 and 0x42 repeat, and 0x40 and 0x41 smooth.
    switch (type) {
        case 0x00:
            s.kind = SFillStyle::EKind::Solid;
            s.color = in.Color(version >= 3);
            break;
        case 0x10:
        case 0x12:
        case 0x13:
            s.kind = type == 0x10   ? SFillStyle::EKind::Linear
                     : type == 0x12 ? SFillStyle::EKind::Radial
                                    : SFillStyle::EKind::Focal;
            s.matrix = in.Matrix();
            s.stops = ReadGradient(in, version, s);
            if (type == 0x13) {
                // A signed 8.8 value clamped to [-1, 1]; a stored 128 gives 0.5.
                s.focal = std::clamp(in.S16() / 256.0, -1.0, 1.0);
            }
            break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            s.kind = SFillStyle::EKind::Bitmap;
            s.bitmapId = in.U16();
            s.matrix = in.Matrix();
            s.repeat = type == 0x40 || type == 0x42;
            s.smooth = type == 0x40 || type == 0x41;
            break;
        default:
            in.Fail("unknown fill style type " + std::to_string(type));
    }
    return s;
}

SLineStyle ReadLine(CByteReader& in, int version) {
    SLineStyle s;
    s.width = in.U16();
    if (version >= 4) {
        const uint8_t flags0 = in.U8();
        const uint8_t flags1 = in.U8();
        const bool hasFill = (flags1 & 0x08u) != 0;
        // When the join bits equal 2, a 16-bit value follows; it is read and dropped.
        if ((flags0 >> 4 & 3u) == 2) {  // mitre join limit
            in.U16();
        }
        if (hasFill) {
            const SFillStyle fill = ReadFill(in, version);
            // A filled line is reduced to one colour: the solid colour, else the first gradient
            // stop, else a fixed fallback, which is what a bitmap fill gets.
            s.color = fill.kind == SFillStyle::EKind::Solid ? fill.color
                      : fill.stops.empty()                  ? 0xFF000000u
                                                            : fill.stops.front().color;
        } else {
            // In this form the colour always carries alpha.
            s.color = in.Color(true);
        }
    } else {
        s.color = in.Color(version >= 3);
    }
    return s;
}

class CShapeBuilder {
public:
    CShapeBuilder(SShape& shape, int version) : m_shape(shape), m_nVersion(version) {}

    void Styles(CByteReader& in) {
        // Style indexes in later records count from the newest arrays, so the bases record where
        // those arrays begin in the shape's combined lists.
        m_nFillBase = m_shape.fills.size();
        m_nLineBase = m_shape.lines.size();
        const uint32_t fills = StyleCount(in, m_nVersion >= 2);
        for (uint32_t i = 0; i < fills; ++i) {
            m_shape.fills.push_back(ReadFill(in, m_nVersion));
        }
        const uint32_t lines = StyleCount(in, m_nVersion >= 2);
        for (uint32_t i = 0; i < lines; ++i) {
            m_shape.lines.push_back(ReadLine(in, m_nVersion));
        }
        if (m_shape.fills.size() > kMaxStyles || m_shape.lines.size() > kMaxStyles) {
            in.Fail("too many styles");
        }
        // One edge list per style, kept in step with the style lists after every new set.
        m_shape.fillEdges.resize(m_shape.fills.size());
        m_shape.lineEdges.resize(m_shape.lines.size());
    }

    void Records(CByteReader& in) {
        unsigned fillBits = in.Bits(4);
        unsigned lineBits = in.Bits(4);
        for (;;) {
            // A leading 0 bit marks a non-edge record; its five flag bits, when all zero, end the
            // shape.
            if (in.Bits(1) == 0) {
                const uint32_t flags = in.Bits(5);
                if (flags == 0) {
                    break;
                }
                // A move sets the pen to an absolute position, not one relative to the current
                // pen.
                if (flags & 0x01u) {
                    const unsigned n = in.Bits(5);
                    m_x = static_cast<float>(in.SignedBits(n));
                    m_y = static_cast<float>(in.SignedBits(n));
                }
                if (flags & 0x02u) {
                    m_fill0 = Style(in, fillBits, m_nFillBase, m_shape.fills.size());
                }
                if (flags & 0x04u) {
                    m_fill1 = Style(in, fillBits, m_nFillBase, m_shape.fills.size());
                }
                if (flags & 0x08u) {
                    m_line = Style(in, lineBits, m_nLineBase, m_shape.lines.size());
                }
                if (flags & 0x10u) {
                    if (m_nVersion < 2) {
                        in.Fail("new styles in a first-version shape");
                    }
                    // New styles start on a byte boundary and bring their own index widths; the
                    // selected styles are cleared because the old indexes refer to the old arrays.
                    in.Align();
                    Styles(in);
                    fillBits = in.Bits(4);
                    lineBits = in.Bits(4);
                    m_fill0 = m_fill1 = m_line = 0;
                }
                continue;
            }
            SEdge e{};
            e.x0 = m_x;
            e.y0 = m_y;
            if (in.Bits(1) != 0) {
                // A straight edge stores both deltas when its first flag is set; otherwise a
                // second flag picks a vertical (dy only) or horizontal (dx only) edge.
                const unsigned n = in.Bits(4) + 2;
                float dx = 0, dy = 0;
                if (in.Bits(1) != 0) {
                    dx = static_cast<float>(in.SignedBits(n));
                    dy = static_cast<float>(in.SignedBits(n));
                } else if (in.Bits(1) != 0) {
                    dy = static_cast<float>(in.SignedBits(n));
                } else {
                    dx = static_cast<float>(in.SignedBits(n));
                }
                e.x1 = m_x + dx;
                e.y1 = m_y + dy;
                // A straight edge gets its midpoint as control point, so that later code can treat
                // every edge as a quadratic.
                e.cx = (e.x0 + e.x1) / 2;
                e.cy = (e.y0 + e.y1) / 2;
                e.curve = false;
            } else {
                const unsigned n = in.Bits(4) + 2;
                // The control point is relative to the pen, and the end point is relative to the
                // control point.
                e.cx = m_x + static_cast<float>(in.SignedBits(n));
                e.cy = m_y + static_cast<float>(in.SignedBits(n));
                e.x1 = e.cx + static_cast<float>(in.SignedBits(n));
                e.y1 = e.cy + static_cast<float>(in.SignedBits(n));
                e.curve = true;
            }
            m_x = e.x1;
            m_y = e.y1;
            Add(e);
        }
    }

private:
    // A 1-based style index into the current style arrays, as a 1-based global index.
    static size_t Style(CByteReader& in, unsigned bits, size_t base, size_t count) {
        // 0 means no style. With base 3 and 5 styles, index 2 gives 5, while index 3 would give 6
        // and goes to in.Fail.
        const uint32_t index = in.Bits(bits);
        if (index == 0) {
            return 0;
        }
        if (base + index > count) {
            in.Fail("style index " + std::to_string(index) + " past the style list");
        }
        return base + index;
    }

    void Add(const SEdge& e) {
        // Fill 1 gets the edge as drawn and fill 0 gets it reversed, with the same control point,
        // so the two fills on either side see it in opposite directions.
        if (m_fill1 != 0) {
            m_shape.fillEdges[m_fill1 - 1].push_back(e);
        }
        if (m_fill0 != 0) {
            m_shape.fillEdges[m_fill0 - 1].push_back({e.x1, e.y1, e.cx, e.cy, e.x0, e.y0, e.curve});
        }
        if (m_line != 0) {
            m_shape.lineEdges[m_line - 1].push_back(e);
        }
    }

    SShape& m_shape;
    int m_nVersion;
    size_t m_nFillBase = 0;
    size_t m_nLineBase = 0;
    size_t m_fill0 = 0, m_fill1 = 0, m_line = 0;
    float m_x = 0, m_y = 0;
};

}  // namespace

SShape ReadShape(CByteReader& in, int shapeVersion) {
    SShape shape;
    shape.bounds = in.Rect();
    // From version 4 an extra rectangle and byte come first; both are read and dropped.
    if (shapeVersion >= 4) {
        in.Rect();  // edge bounds
        in.U8();    // stroke hints
    }
    CShapeBuilder builder(shape, shapeVersion);
    builder.Styles(in);
    builder.Records(in);
    return shape;
}

SShape ReadGlyph(CByteReader& in) {
    SShape shape;
    // A glyph has no style arrays in its records, so one default fill and one edge list are set
    // up, and Records() runs with bases 0 and version 1.
    shape.fills.push_back(SFillStyle{});
    shape.fillEdges.resize(1);
    CShapeBuilder builder(shape, 1);
    builder.Records(in);
    // A glyph's records index fill 1 of its single style with any fill bit set.
    return shape;
}
