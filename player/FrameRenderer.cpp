/*
 * Rasterizes the display list into an SPicture. Render clears to the background and hands the
 * stage-to-picture matrix to DrawClip, which walks a timeline's objects in depth order. DrawObject
 * composes each object's matrix and colour transform with its parent's and sends it to a nested
 * clip, DrawShape, DrawText or a button's parts. Shapes, strokes and glyphs become edges in
 * m_raster, and FillPath sweeps their coverage either into a paint or, while m_pMaskOut is set,
 * into a clipping mask being built. m_pPicture is set at the start of Render and is the target
 * every drawing step writes to.
 */
#include "player/FrameRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/ScaleMode.h"

namespace {

// Strokes thinner than a pixel are drawn one pixel wide, as hairlines.
constexpr double kMinStrokePixels = 1.0;
// The text field's gutter between its border and its text.
constexpr double kGutter = 40;

SMatrix Scale(double s) {
    return {s, 0, 0, s, 0, 0};
}

SMatrix Translate(double x, double y) {
    return {1, 0, 0, 1, x, y};
}

}  // namespace

void CFrameRenderer::Render(CClip& root, SPicture& picture, EScaleMode mode) {
    m_pPicture = &picture;
    // The background is forced opaque before premultiplying, whatever alpha the movie's colour
    // carries.
    const uint32_t background = PremultiplyArgb(m_movie.Background() | 0xFF000000u);
    // Filled before the size check, so an empty stage still leaves a cleared picture.
    std::fill(picture.pixels.begin(), picture.pixels.end(), background);
    const SRect& stage = m_movie.Stage();
    const double w = stage.xMax - stage.xMin;
    const double h = stage.yMax - stage.yMin;
    if (picture.width <= 0 || picture.height <= 0 || w <= 0 || h <= 0) {
        return;
    }
    DrawClip(root, StageToPicture(stage, picture.width, picture.height, mode), SCxform{}, SMask{});
    m_pPicture = nullptr;
}

void CFrameRenderer::DrawClip(CClip& clip, const SMatrix& m, const SCxform& cx, const SMask& mask) {
    // A stack of active clipping layers, each paired with the deepest depth it covers; a nested
    // layer sits above the layers that cut it.
    std::vector<std::pair<uint16_t, SMask>> layers;
    for (auto& [depth, object] : clip.objects) {
        // Objects arrive in rising depth, so a layer is dropped once an object lies past its clip
        // depth. A mask at depth 2 with clip depth 5 covers depths 3 to 5 and is popped at depth
        // 6.
        while (!layers.empty() && depth > layers.back().first) {
            layers.pop_back();
        }
        const SMask& current = layers.empty() ? mask : layers.back().second;
        if (object.clipDepth == 0) {
            DrawObject(clip, object, m, cx, current);
            continue;
        }
        SMask layer;
        const size_t n = m_pPicture->pixels.size();
        layer.coverage.assign(n, 0);
        SMask* saved = m_pMaskOut;
        m_pMaskOut = &layer;
        // The mask object is drawn with no mask of its own and its coverage is collected into
        // `layer`. The previous m_pMaskOut is restored because this call can recurse into sprites
        // that build their own layers.
        DrawObject(clip, object, m, cx, SMask{});
        m_pMaskOut = saved;
        if (current.Active()) {
            // A layer inside another is cut by it: coverages 128 and 128 give (128·128 + 127) /
            // 255 = 64.
            for (size_t i = 0; i < n; ++i) {
                layer.coverage[i] =
                    static_cast<uint8_t>((layer.coverage[i] * current.coverage[i] + 127) / 255);
            }
        }
        layers.emplace_back(object.clipDepth, std::move(layer));
    }
}

void CFrameRenderer::DrawObject(CClip& parent, SDisplayObject& object, const SMatrix& m,
                                const SCxform& cx, const SMask& mask) {
    // A hidden object hides its whole subtree, since its sprite is not drawn either.
    if (!object.visible || object.character == nullptr) {
        return;
    }
    const SMatrix om = m * object.matrix;
    const SCxform ocx = cx * object.cxform;
    // A sprite is drawn from its own display list rather than from its character.
    if (object.clip) {
        DrawClip(*object.clip, om, ocx, mask);
        return;
    }
    if (const auto* shape = std::get_if<SShape>(object.character)) {
        DrawShape(*parent.movie, *shape, om, ocx, mask);
    } else if (const auto* text = std::get_if<SEditText>(object.character)) {
        DrawText(parent, *text, om, ocx, mask);
    } else if (std::holds_alternative<SButton>(*object.character)) {
        for (SDisplayObject& part : object.parts) {
            // Only parts whose state bits include the current state are drawn; a part shown only
            // in the hit state (8) never matches the states 1, 2 or 4.
            if ((part.states & object.buttonState) != 0) {
                DrawObject(parent, part, om, ocx, mask);
            }
        }
    }
}

void CFrameRenderer::AddEdges(const std::vector<SEdge>& edges, const SMatrix& m) {
    for (const SEdge& e : edges) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        m.Apply(e.x0, e.y0, x0, y0);
        m.Apply(e.x1, e.y1, x1, y1);
        if (e.curve) {
            double cx = 0, cy = 0;
            m.Apply(e.cx, e.cy, cx, cy);
            m_raster.Quad(float(x0), float(y0), float(cx), float(cy), float(x1), float(y1));
        } else {
            m_raster.Line(float(x0), float(y0), float(x1), float(y1));
        }
    }
}

void CFrameRenderer::AddPolygon(const double* xy, int points) {
    // The shoelace sum gives twice the signed area, and its sign tells which way the points turn.
    double area = 0;
    for (int i = 0; i < points; ++i) {
        const int j = (i + 1) % points;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    // Every piece of a stroke turns the same way, so that overlaps add up instead of cancelling.
    for (int k = 0; k < points; ++k) {
        // A negative area walks the points backwards. For the square (0,0),(1,0),(1,1),(0,1) the
        // sum is 2, so it is walked forward.
        const int i = area >= 0 ? k : points - 1 - k;
        const int j = area >= 0 ? (i + 1) % points : (i - 1 + points) % points;
        m_raster.Line(float(xy[2 * i]), float(xy[2 * i + 1]), float(xy[2 * j]),
                      float(xy[2 * j + 1]));
    }
}

void CFrameRenderer::AddStrokes(const std::vector<SEdge>& edges, const SMatrix& m, double width) {
    const double r = width / 2;
    // Round caps and joins are polygons whose point count grows with the radius: width 10 gives r
    // = 5 and 10 points, clamped between 8 and 32.
    const int roundSteps = std::clamp(static_cast<int>(r * 2), 8, 32);
    std::vector<double> circle(static_cast<size_t>(roundSteps) * 2);
    auto dot = [&](double x, double y) {
        for (int i = 0; i < roundSteps; ++i) {
            const double a = 2 * std::numbers::pi * i / roundSteps;
            circle[2 * static_cast<size_t>(i)] = x + r * std::cos(a);
            circle[2 * static_cast<size_t>(i) + 1] = y + r * std::sin(a);
        }
        AddPolygon(circle.data(), roundSteps);
    };
    auto segment = [&](double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::hypot(dx, dy);
        // A zero-length segment adds nothing, but its end dots still draw.
        if (len <= 0) {
            return;
        }
        // The unit normal is scaled to the half width, making each segment a rectangle as wide as
        // the stroke.
        const double nx = -dy / len * r, ny = dx / len * r;
        const double quad[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny,
                                x1 - nx, y1 - ny, x0 - nx, y0 - ny};
        AddPolygon(quad, 4);
    };
    for (const SEdge& e : edges) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, cx = 0, cy = 0;
        m.Apply(e.x0, e.y0, x0, y0);
        m.Apply(e.x1, e.y1, x1, y1);
        m.Apply(e.cx, e.cy, cx, cy);
        dot(x0, y0);
        if (!e.curve) {
            segment(x0, y0, x1, y1);
        } else {
            // The length of the curve's second difference measures how far it bends, and more bend
            // gives more flattening segments.
            const double dev = std::hypot(x0 - 2 * cx + x1, y0 - 2 * cy + y1);
            // For dev = 8, sqrt(16) = 4 segments, with at most 64.
            const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(dev * 2))), 1, 64);
            double px = x0, py = y0;
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n, u = 1 - t;
                const double qx = u * u * x0 + 2 * u * t * cx + t * t * x1;
                const double qy = u * u * y0 + 2 * u * t * cy + t * t * y1;
                segment(px, py, qx, qy);
                if (i < n) {
                    // Interior points get a dot so that the flattened pieces join without notches;
                    // the last point gets the end dot below.
                    dot(qx, qy);
                }
                px = qx;
                py = qy;
            }
        }
        dot(x1, y1);
    }
}

void CFrameRenderer::FillPath(const CPaint& paint, const SMask& mask) {
    SPicture& picture = *m_pPicture;
    // While a mask is being built, coverage is stored as 0..255 and the larger of the old and new
    // values is kept, so overlapping pieces never lower it. The paint is not used here.
    if (m_pMaskOut != nullptr) {
        SMask& out = *m_pMaskOut;
        m_raster.Sweep([&](int y, int x0, int x1, const float* coverage) {
            uint8_t* row =
                &out.coverage[static_cast<size_t>(y) * static_cast<size_t>(picture.width)];
            for (int x = x0; x < x1; ++x) {
                row[x] = std::max(row[x], static_cast<uint8_t>(coverage[x] * 255.0f + 0.5f));
            }
        });
        return;
    }
    // The sweep is skipped for a paint that reports itself not visible.
    if (!paint.Visible()) {
        return;
    }
    m_raster.Sweep([&](int y, int x0, int x1, const float* coverage) {
        paint.Fill(picture, mask, y, x0, x1, coverage);
    });
}

void CFrameRenderer::DrawShape(const CMovieDefinition& movie, const SShape& shape, const SMatrix& m,
                               const SCxform& cx, const SMask& mask) {
    const int w = m_pPicture->width, h = m_pPicture->height;
    for (size_t i = 0; i < shape.fills.size(); ++i) {
        // Each fill is rasterized on its own with a reset raster, so the edges of different fills
        // never merge.
        if (shape.fillEdges[i].empty()) {
            continue;
        }
        const SFillStyle& style = shape.fills[i];
        m_raster.Reset(w, h);
        AddEdges(shape.fillEdges[i], m);
        if (m_raster.Empty()) {
            continue;
        }
        CPaint paint;
        // In mask mode the paint stays default, since FillPath ignores it.
        if (m_pMaskOut == nullptr) {
            switch (style.kind) {
                case SFillStyle::EKind::Solid:
                    paint = CPaint::Solid(style.color, cx);
                    break;
                case SFillStyle::EKind::Bitmap: {
                    // A missing id, or a character that is not a bitmap, passes a null bitmap on
                    // to CPaint::Bitmap.
                    const SCharacter* c = movie.Find(style.bitmapId);
                    const SBitmap* bitmap = c == nullptr ? nullptr : std::get_if<SBitmap>(c);
                    // Bitmap fill matrices map twentieths of a pixel to the bitmap's pixels.
                    paint = CPaint::Bitmap(style, bitmap, m * style.matrix, cx);
                    break;
                }
                default:
                    paint = CPaint::Gradient(style, m * style.matrix, cx);
                    break;
            }
        }
        FillPath(paint, mask);
    }
    // sqrt|det| is the geometric mean of the matrix's two scale factors: a uniform scale of 0.05
    // turns a width of 20 into 1 pixel. Widths below one pixel are drawn at one pixel.
    const double scale = std::sqrt(std::fabs(m.Determinant()));
    for (size_t i = 0; i < shape.lines.size(); ++i) {
        if (shape.lineEdges[i].empty()) {
            continue;
        }
        m_raster.Reset(w, h);
        AddStrokes(shape.lineEdges[i], m, std::max(kMinStrokePixels, shape.lines[i].width * scale));
        FillPath(m_pMaskOut == nullptr ? CPaint::Solid(shape.lines[i].color, cx) : CPaint{}, mask);
    }
}

void CFrameRenderer::DrawText(CClip& parent, const SEditText& text, const SMatrix& m,
                              const SCxform& cx, const SMask& mask) {
    const int w = m_pPicture->width, h = m_pPicture->height;
    const SRect& b = text.bounds;
    // The border is a white box with a one-pixel black outline, both under the object's colour
    // transform.
    if (text.border) {
        const double box[8] = {b.xMin, b.yMin, b.xMax, b.yMin, b.xMax, b.yMax, b.xMin, b.yMax};
        double dev[8];
        for (int i = 0; i < 4; ++i) {
            m.Apply(box[2 * i], box[2 * i + 1], dev[2 * i], dev[2 * i + 1]);
        }
        m_raster.Reset(w, h);
        AddPolygon(dev, 4);
        FillPath(CPaint::Solid(0xFFFFFFFFu, cx), mask);
        std::vector<SEdge> outline;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            // Outline edges stay in field units, and AddStrokes maps them through m.
            outline.push_back({float(box[2 * i]), float(box[2 * i + 1]), 0, 0, float(box[2 * j]),
                               float(box[2 * j + 1]), false});
        }
        m_raster.Reset(w, h);
        AddStrokes(outline, m, kMinStrokePixels);
        FillPath(CPaint::Solid(0xFF000000u, cx), mask);
    }
    std::string value = text.text;
    // A bound variable that holds a defined value replaces the field's own text.
    if (!text.variable.empty()) {
        const SValue v = m_variable(parent, text.variable);
        if (v.type != SValue::EType::Undefined) {
            value = v.ToString();
        }
    }
    if (value.empty() || !text.fontId) {
        return;
    }
    const SCharacter* c = parent.movie->Find(*text.fontId);
    const SFont* font = c == nullptr ? nullptr : std::get_if<SFont>(c);
    // A font without glyphs is handed to the device-font provider when one is set.
    if (font != nullptr && font->glyphs.empty() && m_deviceFont) {
        font = m_deviceFont(*font);
    }
    if (font == nullptr || font->glyphs.empty()) {
        m_messages.Report("text without embedded glyphs is not drawn");
        return;
    }
    // Glyphs are in 1024-unit em squares, so a height of 240 scales them by 240/1024.
    const double scale = text.height / 1024.0;
    auto advance = [&](size_t glyph) {
        // Without layout, or past the advance table, each glyph advances 0.6 of the height.
        return font->hasLayout && glyph < font->advances.size() ? font->advances[glyph] * scale
                                                                : text.height * 0.6;
    };
    // Decode UTF-8 into code units the font's table holds.
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < value.size();) {
        const uint8_t ch = static_cast<uint8_t>(value[i]);
        uint32_t cp = ch;
        // The lead byte sets the continuation count: one from 0xC0, two from 0xE0, three from
        // 0xF0. 0x3F >> extra keeps its payload bits, 0x1F for a two-byte sequence. A sequence cut
        // off by the end keeps the bits read so far.
        int extra = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
        if (extra > 0) {
            cp = ch & (0x3Fu >> extra);
        }
        ++i;
        for (; extra > 0 && i < value.size(); --extra, ++i) {
            cp = cp << 6 | (static_cast<uint8_t>(value[i]) & 0x3Fu);
        }
        codes.push_back(cp);
    }
    const double left = b.xMin + kGutter + text.leftMargin;
    const double width = (b.xMax - b.xMin) - 2 * kGutter - text.leftMargin - text.rightMargin;
    auto glyphOf = [&](uint32_t code) -> std::optional<size_t> {
        const auto it = font->byCode.find(static_cast<uint16_t>(code));
        return it == font->byCode.end() ? std::nullopt : std::optional<size_t>(it->second);
    };
    auto widthOf = [&](uint32_t code) {
        const auto g = glyphOf(code);
        // A character without a glyph takes no width, except a space, which takes a quarter of the
        // height.
        return g ? advance(*g) : (code == ' ' ? text.height / 4 : 0.0);
    };
    // Lines break at returns and, with word wrap, before a word that would pass the width.
    std::vector<std::vector<uint32_t>> lines(1);
    double lineWidth = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint32_t code = codes[i];
        if (code == '\r' || code == '\n') {
            // A CR LF pair makes a single break.
            if (code == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') {
                ++i;
            }
            lines.emplace_back();
            lineWidth = 0;
            lastSpace = std::string::npos;
            continue;
        }
        auto& line = lines.back();
        line.push_back(code);
        lineWidth += widthOf(code);
        if (code == ' ') {
            lastSpace = line.size() - 1;
        }
        // The line must hold at least two characters, so a lone character wider than the field
        // stays where it is rather than leaving an empty line behind.
        if (text.wordWrap && lineWidth > width && line.size() > 1) {
            std::vector<uint32_t> moved;
            if (lastSpace != std::string::npos) {
                // Text after the last space moves down, and the line is cut before that space,
                // which is dropped: "ab cd" past the width leaves "ab" and starts a line with
                // "cd". Without a space only the last character moves.
                moved.assign(line.begin() + static_cast<ptrdiff_t>(lastSpace) + 1, line.end());
                line.resize(lastSpace);
            } else {
                moved.push_back(line.back());
                line.pop_back();
            }
            lines.push_back(std::move(moved));
            lineWidth = 0;
            // The new line's width is recomputed from the characters moved onto it.
            for (uint32_t m2 : lines.back()) {
                lineWidth += widthOf(m2);
            }
            lastSpace = std::string::npos;
        }
    }
    // Without layout metrics, ascent and descent are 0.8 and 0.2 of the height.
    const double ascent = font->hasLayout ? font->ascent * scale : text.height * 0.8;
    const double descent = font->hasLayout ? font->descent * scale : text.height * 0.2;
    double baseline = b.yMin + kGutter + ascent;
    const CPaint paint = CPaint::Solid(text.color, cx);
    for (const auto& line : lines) {
        double total = 0;
        for (uint32_t code : line) {
            total += widthOf(code);
        }
        double x = left;
        // 1 right-aligns and 2 centres; any other value, justify included, starts at the left
        // margin.
        if (text.align == 1) {
            x += width - total;
        } else if (text.align == 2) {
            x += (width - total) / 2;
        }
        // Each line is rasterized as one path and filled once, so overlapping glyphs fill
        // together.
        m_raster.Reset(w, h);
        for (uint32_t code : line) {
            const auto g = glyphOf(code);
            if (g) {
                // The glyph is scaled from its em square, moved to the pen position on the
                // baseline, then mapped by the field's matrix.
                AddEdges(font->glyphs[*g].fillEdges[0], m * Translate(x, baseline) * Scale(scale));
            }
            x += widthOf(code);
        }
        FillPath(paint, mask);
        baseline += ascent + descent + text.leading;
    }
}
