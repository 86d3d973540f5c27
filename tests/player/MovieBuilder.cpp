/*
 * Writes SWF bytes by hand for tests. CScript builds action records that CMovieBuilder::Action and
 * Button wrap, and CMovieBuilder appends each tag's header and body to m_tags in call order. Build
 * then puts the file header in front of m_tags, followed by the end tag. The file-local helpers
 * pack the bit fields that shapes, matrices and rectangles need through CSwfBitWriter. All sizes
 * given in pixels are multiplied by 20 into twips before they are written.
 */
#include "tests/player/MovieBuilder.h"

#include <zlib.h>

#include <cstring>

#include "swf/SwfBitWriter.h"

namespace {

// Finds the smallest n for which v fits an n-bit signed field: 0 and -1 need 1, 200 needs 9 (range
// -256..255), and 800 twips needs 11.
int BitsFor(int64_t v) {
    int n = 1;
    while (v >= (int64_t(1) << (n - 1)) || v < -(int64_t(1) << (n - 1))) {
        ++n;
    }
    return n;
}

void WriteRect(CSwfBitWriter& w, int x0, int x1, int y0, int y1) {
    // Every field shares one width, the widest the four values need, written in the 5-bit count
    // ahead of them. A 40-pixel stage edge of 800 twips gives 11 bits.
    int n = 1;
    for (int v : {x0, x1, y0, y1}) {
        n = std::max(n, BitsFor(v));
    }
    w.WriteBits(n, 5);
    for (int v : {x0, x1, y0, y1}) {
        w.WriteBits(v, n);
    }
    w.Align();
}

// A matrix: scale when sx/sy differ from 1 (16.16), translation in twips.
void WriteMatrix(CSwfBitWriter& w, int tx, int ty, int32_t sx = 65536, int32_t sy = 65536) {
    // The rotate flag is always 0, and a translation is always written, even when it is 0, 0.
    const bool scale = sx != 65536 || sy != 65536;
    w.WriteBits(scale ? 1 : 0, 1);
    if (scale) {
        const int n = std::max(BitsFor(sx), BitsFor(sy));
        w.WriteBits(n, 5);
        w.WriteBits(sx, n);
        w.WriteBits(sy, n);
    }
    w.WriteBits(0, 1);
    const int n = std::max(BitsFor(tx), BitsFor(ty));
    w.WriteBits(n, 5);
    w.WriteBits(tx, n);
    w.WriteBits(ty, n);
    w.Align();
}

void Rgba(CSwfBitWriter& w, uint32_t rgba) {
    w.WriteU8(rgba >> 24);
    w.WriteU8(rgba >> 16 & 0xFF);
    w.WriteU8(rgba >> 8 & 0xFF);
    w.WriteU8(rgba & 0xFF);
}

// The records of a rectangle drawn with fill 1, in twips.
void RectRecords(CSwfBitWriter& w, int x, int y, int width, int height) {
    w.WriteBits(1, 4);  // fill bits
    w.WriteBits(0, 4);  // line bits
    const int n = std::max(BitsFor(x), BitsFor(y));
    w.WriteBits(0, 1);
    // A zero bit before these flags marks a style-change record rather than an edge.
    w.WriteBits(0b00101, 5);  // fill style 1, move to
    w.WriteBits(n, 5);
    w.WriteBits(x, n);
    w.WriteBits(y, n);
    // With fill bits set to 1, this single bit selects fill style 1.
    w.WriteBits(1, 1);
    // Walks right, down, left and up, so the outline closes where it started.
    const int steps[4][2] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
    for (const auto& s : steps) {
        const int m = std::max(BitsFor(s[0]), BitsFor(s[1]));
        w.WriteBits(1, 1);  // edge
        w.WriteBits(1, 1);  // straight
        // The 4-bit field stores the width minus 2, so widths below 2 are raised to 2. A 20-pixel
        // side of 400 twips needs 10 bits and writes 8 here.
        w.WriteBits(std::max(m, 2) - 2, 4);
        w.WriteBits(0, 1);  // not general
        // The vertical flag is set when there is no horizontal step, and only the nonzero delta
        // follows.
        w.WriteBits(s[0] == 0 ? 1 : 0, 1);
        w.WriteBits(s[0] == 0 ? s[1] : s[0], std::max(m, 2));
    }
    // Six zero bits, one edge bit and five flags, make the end record.
    w.WriteBits(0, 6);  // end
    w.Align();
}

Bytes Body(CSwfBitWriter& w) {
    return w.ToBytes();
}

}  // namespace

CScript& CScript::Push(const std::string& s) {
    // The payload starts with type byte 0, and the string follows with its terminating zero.
    Bytes payload{0};
    payload.insert(payload.end(), s.begin(), s.end());
    payload.push_back(0);
    return Raw(0x96, payload);
}

CScript& CScript::Push(int32_t n) {
    const auto u = static_cast<uint32_t>(n);
    // Type byte 7, then the value's four bytes, low byte first.
    return Raw(0x96, {7, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

CScript& CScript::Op(uint8_t code) {
    m_bytes.push_back(code);
    return *this;
}

CScript& CScript::Goto(uint16_t frame) {
    return Raw(0x81, {uint8_t(frame), uint8_t(frame >> 8)});
}

CScript& CScript::SetTarget(const std::string& path) {
    Bytes payload(path.begin(), path.end());
    payload.push_back(0);
    return Raw(0x8B, payload);
}

CScript& CScript::GetUrl(const std::string& url, const std::string& target) {
    Bytes payload(url.begin(), url.end());
    payload.push_back(0);
    payload.insert(payload.end(), target.begin(), target.end());
    payload.push_back(0);
    return Raw(0x83, payload);
}

CScript& CScript::GetUrl2(uint8_t method) {
    return Raw(0x9A, {method});
}

CScript& CScript::Goto2(bool play) {
    return Raw(0x9F, {uint8_t(play ? 1 : 0)});
}

CScript& CScript::Branch(uint8_t code, int16_t offset) {
    const auto u = static_cast<uint16_t>(offset);
    return Raw(code, {uint8_t(u), uint8_t(u >> 8)});
}

// Each record is its code, then a 16-bit little-endian payload length, then the payload. Payloads
// over 65535 bytes keep only the low 16 bits of their length.
CScript& CScript::Raw(uint8_t code, const Bytes& payload) {
    m_bytes.push_back(code);
    m_bytes.push_back(uint8_t(payload.size()));
    m_bytes.push_back(uint8_t(payload.size() >> 8));
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    return *this;
}

Bytes CScript::Ended() const {
    // Works on a copy, so the same CScript can be ended several times.
    Bytes out = m_bytes;
    out.push_back(0);
    return out;
}

CMovieBuilder::CMovieBuilder(int widthPx, int heightPx, uint16_t frames, uint8_t version)
    : m_nWidth(widthPx), m_nHeight(heightPx), m_nFrames(frames), m_nVersion(version) {}

CMovieBuilder& CMovieBuilder::Tag(uint16_t code, const Bytes& body) {
    // The short header packs the code into the top ten bits and the length into the low six.
    // Length 63 is kept to mark the long form, which adds a 4-byte length. ShowFrame's code 1 with
    // an empty body gives h = 64, written as 0x40 0x00.
    if (body.size() < 63) {
        const uint16_t h = uint16_t(code << 6 | body.size());
        m_tags.push_back(uint8_t(h));
        m_tags.push_back(uint8_t(h >> 8));
    } else {
        const uint16_t h = uint16_t(code << 6 | 63);
        m_tags.push_back(uint8_t(h));
        m_tags.push_back(uint8_t(h >> 8));
        for (int i = 0; i < 4; ++i) {
            m_tags.push_back(uint8_t(body.size() >> (8 * i)));
        }
    }
    m_tags.insert(m_tags.end(), body.begin(), body.end());
    return *this;
}

CMovieBuilder& CMovieBuilder::Background(uint32_t rgb) {
    // The colour is written high byte first as three bytes, red, green and blue.
    return Tag(9, {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
}

CMovieBuilder& CMovieBuilder::Rect(uint16_t id, int x, int y, int w, int h, uint32_t rgba) {
    CSwfBitWriter b;
    b.WriteU16(id);
    // The bounds are x-min, x-max, y-min, y-max, the same order that WriteRect takes.
    WriteRect(b, x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    // One fill style, the solid type, and then its colour, written by Rgba as RRGGBBAA, high byte
    // first.
    b.WriteU8(1);
    b.WriteU8(0x00);
    Rgba(b, rgba);
    // No line styles.
    b.WriteU8(0);
    RectRecords(b, x * 20, y * 20, w * 20, h * 20);
    return Tag(32, Body(b));
}

CMovieBuilder& CMovieBuilder::BitmapRect(uint16_t id, uint16_t bitmapId, int x, int y, int w, int h,
                                         bool smooth) {
    CSwfBitWriter b;
    b.WriteU16(id);
    WriteRect(b, x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    b.WriteU8(1);
    // The two fill type codes differ only by the smooth flag.
    b.WriteU8(smooth ? 0x41 : 0x43);
    b.WriteU16(bitmapId);
    // A scale of 20 in 16.16 stretches each bitmap pixel over 20 twips, one stage pixel, and the
    // translation puts the bitmap's origin on the rectangle's corner.
    WriteMatrix(b, x * 20, y * 20, 20 << 16, 20 << 16);
    b.WriteU8(0);
    RectRecords(b, x * 20, y * 20, w * 20, h * 20);
    return Tag(32, Body(b));
}

CMovieBuilder& CMovieBuilder::GradientRect(uint16_t id, int x, int y, int w, int h, uint32_t from,
                                           uint32_t to) {
    CSwfBitWriter b;
    b.WriteU16(id);
    WriteRect(b, x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    b.WriteU8(1);
    b.WriteU8(0x10);
    // The gradient square (32768 units wide) scaled onto the rectangle's width.
    const int32_t scale = static_cast<int32_t>(w * 20 * 65536.0 / 32768);
    // The translation centres the gradient square on the rectangle. w / 2 rounds down for odd
    // widths.
    WriteMatrix(b, (x + w / 2) * 20, (y + h / 2) * 20, scale, scale);
    // Two stops follow, each a ratio and then a colour: `from` at ratio 0 and `to` at ratio 255.
    b.WriteU8(2);
    b.WriteU8(0);
    Rgba(b, from);
    b.WriteU8(255);
    Rgba(b, to);
    b.WriteU8(0);
    RectRecords(b, x * 20, y * 20, w * 20, h * 20);
    return Tag(32, Body(b));
}

CMovieBuilder& CMovieBuilder::Lossless2(uint16_t id, int w, int h,
                                        const std::vector<uint32_t>& argb) {
    // Each pixel is written alpha first, then red, green and blue, and the whole block is
    // compressed with zlib.
    Bytes raw;
    for (uint32_t p : argb) {
        raw.push_back(uint8_t(p >> 24));
        raw.push_back(uint8_t(p >> 16));
        raw.push_back(uint8_t(p >> 8));
        raw.push_back(uint8_t(p));
    }
    uLongf size = compressBound(raw.size());
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    // Id, format byte 5, then width and height as 16-bit little-endian values, so widths above
    // 65535 wrap.
    Bytes body{uint8_t(id), uint8_t(id >> 8), 5, uint8_t(w), uint8_t(w >> 8),
               uint8_t(h),  uint8_t(h >> 8)};
    body.insert(body.end(), packed.begin(), packed.end());
    return Tag(36, body);
}

CMovieBuilder& CMovieBuilder::Place(uint16_t id, uint16_t depth, int xPx, int yPx,
                                    uint16_t clipDepth, const std::string& name) {
    CSwfBitWriter b;
    // The flag bits for the name and the clip depth are set only when those fields are written
    // below, so the flags and the body always agree.
    b.WriteU8(0x02 | 0x04 | (name.empty() ? 0 : 0x20) | (clipDepth ? 0x40 : 0));
    b.WriteU16(depth);
    b.WriteU16(id);
    WriteMatrix(b, xPx * 20, yPx * 20);
    Bytes body = Body(b);
    if (!name.empty()) {
        // The name goes before the clip depth, in the order that the flags list them. Body has
        // already byte-aligned the matrix.
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0);
    }
    if (clipDepth) {
        body.push_back(uint8_t(clipDepth));
        body.push_back(uint8_t(clipDepth >> 8));
    }
    return Tag(26, body);
}

CMovieBuilder& CMovieBuilder::Move(uint16_t depth, int xPx, int yPx) {
    CSwfBitWriter b;
    // No character id is written, only the depth and the matrix, so the object already at that
    // depth moves. RenderTest's timeline test relies on this.
    b.WriteU8(0x01 | 0x04);
    b.WriteU16(depth);
    WriteMatrix(b, xPx * 20, yPx * 20);
    return Tag(26, Body(b));
}

CMovieBuilder& CMovieBuilder::Remove(uint16_t depth) {
    return Tag(28, {uint8_t(depth), uint8_t(depth >> 8)});
}

CMovieBuilder& CMovieBuilder::Action(const CScript& script) {
    return Tag(12, script.Ended());
}

CMovieBuilder& CMovieBuilder::Label(const std::string& label) {
    Bytes body(label.begin(), label.end());
    body.push_back(0);
    return Tag(43, body);
}

CMovieBuilder& CMovieBuilder::Sprite(uint16_t id, uint16_t frames, const Bytes& records) {
    Bytes body{uint8_t(id), uint8_t(id >> 8), uint8_t(frames), uint8_t(frames >> 8)};
    body.insert(body.end(), records.begin(), records.end());
    // The two zero bytes close the sprite's own tag list with an end tag, as Build does for the
    // movie.
    body.push_back(0);
    body.push_back(0);
    return Tag(39, body);
}

CMovieBuilder& CMovieBuilder::Button(uint16_t id, uint16_t up, uint16_t condition,
                                     const CScript& script) {
    CSwfBitWriter b;
    b.WriteU16(id);
    // The flag byte after the id is 0.
    b.WriteU8(0);
    Bytes head = Body(b);
    CSwfBitWriter r;
    r.WriteU8(0x0F);  // up, over, down and hit
    r.WriteU16(up);
    // The up character is placed at depth 1 with an identity matrix.
    r.WriteU16(1);
    WriteMatrix(r, 0, 0);
    r.WriteU8(0);  // colour transform without terms
    r.WriteU8(0);  // end of records
    const Bytes records = Body(r);
    // The offset counts its own two bytes plus the records, so it reaches the condition block.
    // With the identity matrix the records take 9 bytes, giving an offset of 11.
    const uint16_t offset = uint16_t(2 + records.size());
    head.push_back(uint8_t(offset));
    head.push_back(uint8_t(offset >> 8));
    head.insert(head.end(), records.begin(), records.end());
    // A zero offset in the condition block marks it as the only and last one.
    head.push_back(0);
    head.push_back(0);  // last condition
    head.push_back(uint8_t(condition));
    head.push_back(uint8_t(condition >> 8));
    const Bytes actions = script.Ended();
    head.insert(head.end(), actions.begin(), actions.end());
    return Tag(34, head);
}

CMovieBuilder& CMovieBuilder::DeviceFont(uint16_t id, const std::string& name, bool bold) {
    // The id, a flags byte holding only bold, a zero byte, and one byte of name length that keeps
    // only the low 8 bits of the size.
    Bytes body{uint8_t(id), uint8_t(id >> 8), uint8_t(bold ? 1 : 0), 0, uint8_t(name.size())};
    body.insert(body.end(), name.begin(), name.end());
    body.push_back(0);
    body.push_back(0);  // no glyphs
    return Tag(48, body);
}

CMovieBuilder& CMovieBuilder::EditText(uint16_t id, uint16_t fontId, int x, int y, int w, int h,
                                       int heightPx, uint32_t rgba, const std::string& text) {
    CSwfBitWriter b;
    b.WriteU16(id);
    WriteRect(b, x * 20, (x + w) * 20, y * 20, (y + h) * 20);
    b.WriteU8(0x80 | 0x08 | 0x04 | 0x01);  // text, read-only, colour, font
    b.WriteU8(0);
    b.WriteU16(fontId);
    b.WriteU16(uint16_t(heightPx * 20));
    // Same byte order as Rgba: RRGGBBAA, high byte first.
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.WriteU8(uint8_t(rgba >> shift));
    }
    Bytes body = Body(b);
    // An empty variable name is a lone zero; the text follows, ending with zero.
    body.push_back(0);  // no variable
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(0);
    return Tag(37, body);
}

Bytes CMovieBuilder::Build(bool compressed) const {
    CSwfBitWriter h;
    WriteRect(h, 0, m_nWidth * 20, 0, m_nHeight * 20);
    // The frame rate is 12 in 8.8 fixed point, the 12 that ReaderTest expects; ClockTest's
    // EmptyMovie rewrites these two bytes after the rectangle.
    h.WriteU16(12 << 8);
    h.WriteU16(m_nFrames);
    Bytes body = Body(h);
    body.insert(body.end(), m_tags.begin(), m_tags.end());
    body.push_back(0);
    body.push_back(0);
    // The length counts the 8 header bytes and the uncompressed body, even for the compressed
    // form.
    const uint32_t length = uint32_t(body.size() + 8);
    Bytes out{uint8_t(compressed ? 'C' : 'F'),
              'W',
              'S',
              m_nVersion,
              uint8_t(length),
              uint8_t(length >> 8),
              uint8_t(length >> 16),
              uint8_t(length >> 24)};
    // Only the body after the 8-byte header is compressed; the signature, version and length stay
    // readable.
    if (!compressed) {
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
    uLongf size = compressBound(body.size());
    Bytes packed(size);
    compress(packed.data(), &size, body.data(), body.size());
    packed.resize(size);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}
