// Small movies written tag by tag for the player's tests: shapes, bitmaps, sprites, buttons
// and scripts, each exactly as its test needs it, damaged ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Script actions, appended one after another.
class CScript {
public:
    CScript& Push(const std::string& s);
    CScript& Push(int32_t n);
    CScript& Op(uint8_t code);
    CScript& Goto(uint16_t frame);
    CScript& SetTarget(const std::string& path);
    CScript& GetUrl(const std::string& url, const std::string& target);
    CScript& GetUrl2(uint8_t method);
    CScript& Goto2(bool play);
    CScript& Branch(uint8_t code, int16_t offset);
    // A record of any code with the given payload.
    CScript& Raw(uint8_t code, const Bytes& payload);
    const Bytes& Data() const { return m_bytes; }
    // The bytes with the end action.
    Bytes Ended() const;

private:
    Bytes m_bytes;
};

class CMovieBuilder {
public:
    CMovieBuilder(int widthPx, int heightPx, uint16_t frames = 1, uint8_t version = 6);
    CMovieBuilder& Tag(uint16_t code, const Bytes& body);
    CMovieBuilder& ShowFrame() { return Tag(1, {}); }
    CMovieBuilder& Background(uint32_t rgb);
    // A DefineShape3 rectangle in pixels filled with an RGBA colour (0xRRGGBBAA).
    CMovieBuilder& Rect(uint16_t id, int x, int y, int w, int h, uint32_t rgba);
    // A rectangle filled with a bitmap (placed at the rectangle's corner, one pixel per pixel).
    CMovieBuilder& BitmapRect(uint16_t id, uint16_t bitmapId, int x, int y, int w, int h,
                              bool smooth = false);
    // A linear gradient rectangle from colour `from` at the left to `to` at the right.
    CMovieBuilder& GradientRect(uint16_t id, int x, int y, int w, int h, uint32_t from,
                                uint32_t to);
    // DefineBitsLossless2 of premultiplied ARGB pixels.
    CMovieBuilder& Lossless2(uint16_t id, int w, int h, const std::vector<uint32_t>& argb);
    CMovieBuilder& Place(uint16_t id, uint16_t depth, int xPx = 0, int yPx = 0,
                         uint16_t clipDepth = 0, const std::string& name = {});
    CMovieBuilder& Move(uint16_t depth, int xPx, int yPx);
    CMovieBuilder& Remove(uint16_t depth);
    CMovieBuilder& Action(const CScript& script);
    CMovieBuilder& Label(const std::string& label);
    // A sprite of the given tags (each a full record from a builder's Records()).
    CMovieBuilder& Sprite(uint16_t id, uint16_t frames, const Bytes& records);
    // DefineButton2: `up` shown in every state and used as hit area, one condition.
    CMovieBuilder& Button(uint16_t id, uint16_t up, uint16_t condition, const CScript& script);
    // DefineFont2 of a font the movie names without glyphs.
    CMovieBuilder& DeviceFont(uint16_t id, const std::string& name, bool bold = false);
    // A read-only DefineEditText showing `text` in pixels: its box, the font and its height,
    // and the colour (0xRRGGBBAA).
    CMovieBuilder& EditText(uint16_t id, uint16_t fontId, int x, int y, int w, int h, int heightPx,
                            uint32_t rgba, const std::string& text);
    // The tags written so far, for a sprite.
    const Bytes& Records() const { return m_tags; }
    Bytes Build(bool compress = false) const;

private:
    int m_nWidth, m_nHeight;
    uint16_t m_nFrames;
    uint8_t m_nVersion;
    Bytes m_tags;
};
