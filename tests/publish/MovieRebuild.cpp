/*
 * Rebuilds a movie's frames as pixel arrays from the judge's tag report and the movie file's own
 * bytes. Open reads the file, inflating it when its first byte is 'C', and Collect turns the
 * report into timelines, shapes and bitmap tag offsets. Open then cuts playback into segments, one
 * for each placed sprite whose name starts with "movie". Frame moves the main timeline and the
 * current segment's timeline forward by applying placements and removals to depth-keyed display
 * maps, and Draw paints them back to front. Bitmap decodes bitmaps on first use and caches them up
 * to a byte limit, and every failure leaves its reason in m_strError.
 */
#include "tests/publish/MovieRebuild.h"

#include <zlib.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Decoded bitmaps kept for later frames, at most this many bytes of pixels.
constexpr size_t kBitmapCacheBytes = size_t(512) << 20;

// Little-endian 16-bit read, so p must have two readable bytes.
uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// Little-endian 32-bit read built from two halves, so bytes 01 00 02 00 give 0x00020001.
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// Succeeds only when the stream inflates to exactly `expected` bytes, so both a short stream and
// an overlong one fail.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t expected) {
    out.resize(expected);
    uLongf length = uLongf(expected);
    return uncompress(out.data(), &length, data, uLong(size)) == Z_OK && length == expected;
}

// "#rrggbbaa" as 0xAARRGGBB.
uint32_t Colour(const QString& hex) {
    // Nine characters mean "#rrggbbaa" and the alpha byte is rotated to the top. Any other length
    // is read as "#rrggbb" with full alpha, so "#11223380" gives 0x80112233 and "#112233" gives
    // 0xFF112233.
    const uint32_t rgba = hex.mid(1).toUInt(nullptr, 16);
    return hex.size() == 9 ? (rgba >> 8) | (rgba & 0xFF) << 24 : rgba | 0xFF000000u;
}

// Source-over blend of one ARGB colour onto a pixel that has no alpha, and the result again has no
// alpha byte.
void Blend(uint32_t& pixel, uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 0xFF) {
        pixel = argb & 0xFFFFFF;
        return;
    }
    uint32_t mixed = 0;
    for (int s = 0; s < 24; s += 8) {
        const uint32_t over = (argb >> s) & 0xFF;
        const uint32_t under = (pixel >> s) & 0xFF;
        // Each channel is rounded. Over 200 and under 100 at alpha 128 give (25600 + 12700 + 127)
        // / 255 = 150.
        mixed |= ((over * a + under * (255 - a) + 127) / 255) << s;
    }
    pixel = mixed;
}

}  // namespace

bool CMovieRebuild::Open(const std::string& movie, const QJsonObject& parsed, int width,
                         int height) {
    m_nWidth = width;
    m_nHeight = height;
    std::ifstream in(movie, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    // Fewer than eight bytes cannot even hold the header.
    if (bytes.size() < 8) {
        m_strError = movie + " is no movie";
        return false;
    }
    // A compressed movie keeps its eight-byte header as it is. The length at offset 4 counts that
    // header, so the inflated body must be exactly that length minus eight.
    if (bytes[0] == 'C') {
        std::vector<uint8_t> payload;
        if (!Inflate(bytes.data() + 8, bytes.size() - 8, payload, U32(bytes.data() + 4) - 8)) {
            m_strError = movie + " does not inflate";
            return false;
        }
        // The header stays in front so that the tag offsets Body receives index m_file from its
        // first byte.
        m_file.assign(bytes.begin(), bytes.begin() + 8);
        m_file.insert(m_file.end(), payload.begin(), payload.end());
    } else {
        m_file = bytes;
    }
    // Collect records a moving placement as an error but keeps going, so Open checks for it only
    // after Collect returns.
    Collect(parsed["tags"].toArray(), m_main);
    if (!m_strError.empty()) {
        return false;
    }

    // Segment sprites are named "movie" and a number; the main timeline stops at the first one,
    // and each plays its frames before the next takes its place.
    uint32_t played = 0;
    // Suppose "movie1" is placed at main frame 2 with 10 frames and "movie2" at main frame 5 with
    // 4. The segments then start at movie frames 2 and 12, and FrameCount is 16.
    for (size_t f = 0; f < m_main.frames.size(); ++f) {
        for (const SPlace& op : m_main.frames[f]) {
            if (op.bPlace && op.strName.startsWith("movie") && m_sprites.contains(op.nId)) {
                // Only the first segment starts at its own main frame. Each later segment starts
                // where the one before it ends, whatever main frame places it.
                const uint32_t start = m_segments.empty() ? uint32_t(f) : played;
                m_segments.push_back({uint32_t(f), op.nId, start});
                played = start + uint32_t(m_sprites[op.nId].frames.size());
            }
        }
    }
    // With no segments, each main frame is one movie frame.
    m_nFrameCount = m_segments.empty() ? uint32_t(m_main.frames.size()) : played;
    // The frame count serves as a "not found" mark. It also ends the outer loop as soon as a main
    // frame places a shape filled with a bitmap.
    m_nFirstPicture = m_nFrameCount;
    for (size_t f = 0; f < m_main.frames.size() && m_nFirstPicture == m_nFrameCount; ++f) {
        for (const SPlace& op : m_main.frames[f]) {
            const auto shape = m_shapes.find(op.nId);
            if (op.bPlace && shape != m_shapes.end() && shape->second.nBitmap >= 0) {
                m_nFirstPicture = uint32_t(f);
                break;
            }
        }
    }
    return true;
}

std::vector<uint32_t> CMovieRebuild::SegmentStarts() const {
    std::vector<uint32_t> starts;
    for (const SSegment& s : m_segments) {
        starts.push_back(s.nStart);
    }
    return starts;
}

// Placements and removals gather in `frame` until a ShowFrame closes it. Any that come after the
// last ShowFrame never reach the timeline.
void CMovieRebuild::Collect(const QJsonArray& tags, STimeline& timeline) {
    std::vector<SPlace> frame;
    for (const QJsonValue& value : tags) {
        const QJsonObject tag = value.toObject();
        const QString kind = tag["kind"].toString();
        if (kind == "ShowFrame") {
            timeline.frames.push_back(std::move(frame));
            frame.clear();
        } else if (kind == "PlaceObject") {
            SPlace op;
            op.nDepth = tag["depth"].toInt();
            // Sprites share this maximum because Collect recurses into them.
            m_nHighestDepth = std::max(m_nHighestDepth, op.nDepth);
            op.nId = tag["characterId"].toInt(-1);
            op.strName = tag["name"].toString();
            const QJsonObject m = tag["matrix"].toObject();
            op.nX = m["tx"].toInteger();
            op.nY = m["ty"].toInteger();
            // A placement counts as plain only when its matrix has no scale or rotation and it
            // carries no colour transform.
            op.bPlain = !m.contains("sx") && !m.contains("r0") && !tag.contains("colorTransform");
            if (tag["move"].toBool() || op.nId < 0) {
                m_strError = "a placement moves an object; the rebuild knows only new placements";
            }
            frame.push_back(op);
        } else if (kind == "RemoveObject") {
            SPlace op;
            op.bPlace = false;
            op.nDepth = tag["depth"].toInt();
            frame.push_back(op);
        } else if (kind == "DefineShape") {
            SShape shape;
            const QJsonObject b = tag["bounds"].toObject();
            shape.x0 = b["xMin"].toInteger();
            shape.y0 = b["yMin"].toInteger();
            shape.x1 = b["xMax"].toInteger();
            shape.y1 = b["yMax"].toInteger();
            const QJsonArray fills = tag["fills"].toArray();
            // Only the first fill style is used. A shape with no fills, or with a fill that is
            // neither bitmap nor colour, draws nothing.
            if (!fills.isEmpty()) {
                const QJsonObject fill = fills[0].toObject();
                shape.bFilled = true;
                if (fill.contains("bitmapId")) {
                    shape.nBitmap = fill["bitmapId"].toInt();
                    const QJsonObject m = fill["matrix"].toObject();
                    shape.nFillX = m["tx"].toInteger();
                    shape.nFillY = m["ty"].toInteger();
                    shape.fScaleX = m["sx"].toDouble(1);
                    shape.fScaleY = m["sy"].toDouble(1);
                    // Each bitmap fill overwrites the units per pixel, so the last one collected
                    // sets the scale for all drawing. DrawShape rejects any bitmap whose scale
                    // differs from it.
                    m_fUnits = shape.fScaleX;
                } else if (fill.contains("color")) {
                    shape.nColour = Colour(fill["color"].toString());
                } else {
                    shape.bFilled = false;
                }
            }
            m_shapes[tag["id"].toInt()] = shape;
        } else if (kind == "DefineBitmap") {
            // Only the tag code and its file offset are kept here; the pixels are decoded on first
            // draw.
            m_bitmapTags[tag["id"].toInt()] = {tag["code"].toInt(), tag["at"].toInteger()};
        } else if (kind == "DefineSprite") {
            Collect(tag["tags"].toArray(), m_sprites[tag["id"].toInt()]);
        }
    }
}

// A placement replaces whatever stood at its depth. A removal erases the depth and changes nothing
// when the depth is empty.
void CMovieRebuild::Apply(const std::vector<SPlace>& ops, TDisplay& display) {
    for (const SPlace& op : ops) {
        if (op.bPlace) {
            display[op.nDepth] = {op.nId, op.nX, op.nY, op.bPlain};
        } else {
            display.erase(op.nDepth);
        }
    }
}

bool CMovieRebuild::Frame(uint32_t index, SRebuiltPicture& out) {
    // The current segment is the last one whose start is at or before `index`. In the example
    // above, frame 13 falls in the second segment at main frame 5, while frames before 2 are main
    // frames themselves.
    int64_t mainFrame = index;
    int segment = -1;
    for (size_t k = 0; k < m_segments.size(); ++k) {
        if (index >= m_segments[k].nStart) {
            segment = int(k);
            mainFrame = m_segments[k].nMainFrame;
        }
    }
    // Timelines only ever move forward, which is why frames must be asked for in increasing order.
    // Past its last frame, a timeline keeps showing what it showed then.
    while (m_nMainAt < mainFrame && m_nMainAt + 1 < int64_t(m_main.frames.size())) {
        Apply(m_main.frames[size_t(++m_nMainAt)], m_mainShown);
    }
    int sprite = -1;
    if (segment >= 0) {
        sprite = m_segments[size_t(segment)].nSprite;
        // A new segment's sprite begins from an empty display of its own.
        if (segment != m_nSegment) {
            m_nSegment = segment;
            m_segmentShown.clear();
            m_nSegmentAt = -1;
        }
        const STimeline& timeline = m_sprites[sprite];
        const int64_t local = int64_t(index) - m_segments[size_t(segment)].nStart;
        while (m_nSegmentAt < local && m_nSegmentAt + 1 < int64_t(timeline.frames.size())) {
            Apply(timeline.frames[size_t(++m_nSegmentAt)], m_segmentShown);
        }
    }
    // Every frame starts black, with no pixel marked as coming from a JPEG.
    out.pixels.assign(size_t(m_nWidth) * m_nHeight, 0);
    out.jpeg.assign(out.pixels.size(), 0);
    return Draw(m_mainShown, 0, 0, sprite, out);
}

bool CMovieRebuild::Draw(const TDisplay& display, int64_t ox, int64_t oy, int segmentSprite,
                         SRebuiltPicture& out) {
    // The map iterates depths in increasing order, so objects at higher depths are painted over
    // lower ones.
    for (const auto& [depth, shown] : display) {
        const auto shape = m_shapes.find(shown.nId);
        // A sprite is drawn only when it is the current segment's sprite. Other sprites and
        // unknown characters are skipped.
        const bool segment = shown.nId == segmentSprite;
        if (shape == m_shapes.end() && !segment) {
            continue;
        }
        if (!shown.bPlain) {
            m_strError = "character " + std::to_string(shown.nId) + " at depth " +
                         std::to_string(depth) + " is scaled, turned or coloured";
            return false;
        }
        // The segment's display is drawn offset by the sprite's placement. Passing -1 keeps any
        // sprite nested in it from being treated as a segment.
        const bool drawn = segment ? Draw(m_segmentShown, ox + shown.nX, oy + shown.nY, -1, out)
                                   : DrawShape(shape->second, ox + shown.nX, oy + shown.nY, out);
        if (!drawn) {
            return false;
        }
    }
    return true;
}

bool CMovieRebuild::DrawShape(const SShape& shape, int64_t ox, int64_t oy, SRebuiltPicture& out) {
    if (!shape.bFilled) {
        return true;
    }
    // Converts units to pixels, rounding down. At 20 units per pixel, -1 gives -1 and 39 gives 1.
    const auto pixel = [&](int64_t units) { return int64_t(std::floor(double(units) / m_fUnits)); };
    const int64_t left = std::max<int64_t>(0, pixel(ox + shape.x0));
    const int64_t top = std::max<int64_t>(0, pixel(oy + shape.y0));
    // Bounds are inclusive, hence the +1. At 20 units, x0 0 and x1 1279 give pixels 0 up to, but
    // not including, 64.
    const int64_t right = std::min<int64_t>(m_nWidth, pixel(ox + shape.x1 + 1));
    const int64_t bottom = std::min<int64_t>(m_nHeight, pixel(oy + shape.y1 + 1));
    if (shape.nBitmap < 0) {
        for (int64_t y = top; y < bottom; ++y) {
            for (int64_t x = left; x < right; ++x) {
                const size_t i = size_t(y) * m_nWidth + size_t(x);
                Blend(out.pixels[i], shape.nColour);
                // A colour fill clears the JPEG mark of the pixels it covers.
                out.jpeg[i] = 0;
            }
        }
        return true;
    }
    if (shape.fScaleX != m_fUnits || shape.fScaleY != m_fUnits) {
        m_strError = "a bitmap is scaled";
        return false;
    }
    const SBitmap* bitmap = Bitmap(shape.nBitmap);
    if (bitmap == nullptr) {
        return false;
    }
    // The bitmap's top left corner comes from the fill's translation. The loops are clipped to the
    // shape's bounds, the picture and the bitmap.
    const int64_t bx = pixel(ox + shape.nFillX);
    const int64_t by = pixel(oy + shape.nFillY);
    for (int64_t y = std::max(top, by); y < std::min(bottom, by + bitmap->nHeight); ++y) {
        for (int64_t x = std::max(left, bx); x < std::min(right, bx + bitmap->nWidth); ++x) {
            const uint32_t argb = bitmap->argb[size_t(y - by) * bitmap->nWidth + size_t(x - bx)];
            // Fully transparent pixels keep both the pixel underneath and its mark.
            if (argb >> 24 == 0) {
                continue;
            }
            const size_t i = size_t(y) * m_nWidth + size_t(x);
            Blend(out.pixels[i], argb);
            out.jpeg[i] = bitmap->bJpeg ? 1 : 0;
        }
    }
    return true;
}

// The low six bits of the first 16-bit word are the tag length, and 0x3F means a 32-bit length
// follows. Six bytes are required even for a short header, and reading fails when the body would
// run past the file.
bool CMovieRebuild::Body(int64_t at, const uint8_t*& body, uint32_t& length) const {
    if (at < 0 || size_t(at) + 6 > m_file.size()) {
        return false;
    }
    const uint8_t* p = m_file.data() + at;
    length = U16(p) & 0x3F;
    body = p + 2;
    if (length == 0x3F) {
        length = U32(p + 2);
        body = p + 6;
    }
    return size_t(body - m_file.data()) + length <= m_file.size();
}

const CMovieRebuild::SBitmap* CMovieRebuild::Bitmap(int id) {
    // A cached bitmap is returned without decoding again.
    if (const auto cached = m_bitmaps.find(id); cached != m_bitmaps.end()) {
        return &cached->second;
    }
    const auto tag = m_bitmapTags.find(id);
    const uint8_t* body = nullptr;
    uint32_t length = 0;
    // Seven bytes cover the fields that are read at offsets 2 to 6 below.
    if (tag == m_bitmapTags.end() || !Body(tag->second.second, body, length) || length < 7) {
        m_strError = "bitmap " + std::to_string(id) + " cannot be read";
        return nullptr;
    }
    const int code = tag->second.first;
    SBitmap bitmap;
    bool ok = false;
    // These codes hold zlib-compressed pixels, and code 36 adds an alpha channel.
    if (code == 20 || code == 36) {
        const bool alpha = code == 36;
        const uint8_t format = body[2];
        bitmap.nWidth = int(U16(body + 3));
        bitmap.nHeight = int(U16(body + 5));
        const size_t w = size_t(bitmap.nWidth);
        const size_t h = size_t(bitmap.nHeight);
        bitmap.argb.resize(w * h);
        std::vector<uint8_t> data;
        // Format 3 is a palette of body[7] + 1 entries, three or four bytes each, followed by rows
        // of one-byte indices. Each row is padded to a multiple of four, so a width of 5 gives
        // rows of 8 bytes.
        if (format == 3 && length > 8) {
            const size_t colours = size_t(body[7]) + 1;
            const size_t entry = alpha ? 4 : 3;
            const size_t row = (w + 3) & ~size_t(3);
            ok = Inflate(body + 8, length - 8, data, colours * entry + row * h);
            for (size_t y = 0; ok && y < h; ++y) {
                for (size_t x = 0; x < w; ++x) {
                    const size_t index = data[colours * entry + y * row + x];
                    // An index beyond the palette makes the whole bitmap fail.
                    if (index >= colours) {
                        ok = false;
                        break;
                    }
                    const uint8_t* c = &data[index * entry];
                    const uint32_t a = alpha ? c[3] : 0xFF;
                    bitmap.argb[y * w + x] =
                        a << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
                }
            }
        } else if (format == 5) {
            // Format 5 has four bytes per pixel: alpha (ignored without alpha) and then red, green
            // and blue.
            ok = Inflate(body + 7, length - 7, data, w * h * 4);
            for (size_t i = 0; ok && i < w * h; ++i) {
                const uint8_t* c = &data[i * 4];
                const uint32_t a = alpha ? c[0] : 0xFF;
                uint32_t argb = a << 24;
                for (int k = 1; k <= 3; ++k) {
                    // Colours with alpha are stored premultiplied.
                    const uint32_t v = alpha && a != 0 && a != 0xFF ? c[k] * 255 / a : c[k];
                    argb |= std::min<uint32_t>(v, 255) << (8 * (3 - k));
                }
                bitmap.argb[i] = argb;
            }
        }
    } else if (code == 21 || code == 35) {
        // Codes 21 and 35 hold JPEG data. Code 35 puts a 32-bit JPEG length first and
        // zlib-compressed alpha after the picture.
        const uint8_t* jpeg = body + 2;
        uint32_t jpegLength = length - 2;
        if (code == 35) {
            jpeg = body + 6;
            jpegLength = std::min(U32(body + 2), length - 6);
        }
        // An older writer's stray end-and-start markers before the picture.
        if (jpegLength >= 4 && jpeg[0] == 0xFF && jpeg[1] == 0xD9 && jpeg[2] == 0xFF &&
            jpeg[3] == 0xD8) {
            jpeg += 4;
            jpegLength -= 4;
        }
        // RGB32 stores 0xFFRRGGBB, so pixels stay opaque unless code 35's alpha replaces the top
        // byte.
        const QImage image =
            QImage::fromData(jpeg, int(jpegLength), "JPG").convertToFormat(QImage::Format_RGB32);
        ok = !image.isNull();
        if (ok) {
            bitmap.nWidth = image.width();
            bitmap.nHeight = image.height();
            bitmap.bJpeg = true;
            bitmap.argb.resize(size_t(bitmap.nWidth) * bitmap.nHeight);
            for (int y = 0; y < bitmap.nHeight; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
                std::copy(row, row + bitmap.nWidth,
                          bitmap.argb.begin() + ptrdiff_t(y) * bitmap.nWidth);
            }
        }
        if (ok && code == 35) {
            // The alpha data starts after the six-byte prefix and the JPEG, and must inflate to
            // exactly one byte per pixel.
            const uint32_t alphaAt = 6 + U32(body + 2);
            std::vector<uint8_t> alpha;
            ok = alphaAt <= length &&
                 Inflate(body + alphaAt, length - alphaAt, alpha, bitmap.argb.size());
            for (size_t i = 0; ok && i < alpha.size(); ++i) {
                bitmap.argb[i] = (bitmap.argb[i] & 0xFFFFFF) | uint32_t(alpha[i]) << 24;
            }
        }
    }
    if (!ok) {
        m_strError = "bitmap " + std::to_string(id) + " (tag " + std::to_string(code) +
                     ") cannot be decoded";
        return nullptr;
    }
    const size_t bytes = bitmap.argb.size() * 4;
    // When this bitmap would pass the limit, the whole cache is dropped rather than single
    // entries, so pointers returned earlier no longer hold. A single bitmap larger than the limit
    // is still cached.
    if (m_nBitmapBytes + bytes > kBitmapCacheBytes) {
        m_bitmaps.clear();
        m_nBitmapBytes = 0;
    }
    m_nBitmapBytes += bytes;
    return &m_bitmaps.emplace(id, std::move(bitmap)).first->second;
}
