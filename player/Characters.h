// The characters a movie defines, read into the forms the display list and the renderer use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "player/Geometry.h"

struct SGradientStop {
    double ratio = 0;    // 0..1
    uint32_t color = 0;  // straight 0xAARRGGBB
};

struct SFillStyle {
    enum class EKind : uint8_t { Solid, Linear, Radial, Focal, Bitmap };
    EKind kind = EKind::Solid;
    uint32_t color = 0xFF000000u;
    // Gradient square or bitmap pixels to shape units.
    SMatrix matrix;
    std::vector<SGradientStop> stops;
    uint8_t spread = 0;  // 0 pad, 1 reflect, 2 repeat
    double focal = 0;
    uint16_t bitmapId = 0;
    bool repeat = false;
    bool smooth = true;
};

struct SLineStyle {
    double width = 20;  // movie units
    uint32_t color = 0xFF000000u;
};

// A straight edge when not `curve`; else a quadratic through control (cx, cy).
struct SEdge {
    float x0, y0, cx, cy, x1, y1;
    bool curve;
};

// Edges grouped by the style that draws them. The edges of one fill enclose its area with a
// consistent direction; the edges of one line style are the strokes it draws.
struct SShape {
    SRect bounds;
    std::vector<SFillStyle> fills;
    std::vector<SLineStyle> lines;
    std::vector<std::vector<SEdge>> fillEdges;  // parallel to fills
    std::vector<std::vector<SEdge>> lineEdges;  // parallel to lines
};

// Premultiplied 0xAARRGGBB pixels, top row first.
struct SBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct SButtonRecord {
    uint8_t states = 0;  // 1 up, 2 over, 4 down, 8 hit
    uint16_t characterId = 0;
    uint16_t depth = 0;
    SMatrix matrix;
    SCxform cxform;
};

struct SButtonCondition {
    uint16_t conditions = 0;  // transition bits, key code in the top seven bits
    std::vector<uint8_t> actions;
};

struct SButton {
    std::vector<SButtonRecord> records;
    std::vector<SButtonCondition> conditions;
};

struct SFont {
    std::string name;
    bool bold = false;
    bool italic = false;
    std::vector<SShape> glyphs;  // fill 0 is the glyph's area, in 1024-unit em squares
    std::vector<uint16_t> codes;
    std::vector<double> advances;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    bool hasLayout = false;
    std::map<uint16_t, size_t> byCode;
};

struct SEditText {
    SRect bounds;
    bool wordWrap = false;
    bool multiline = false;
    bool readOnly = false;
    bool border = false;
    bool useOutlines = false;
    std::optional<uint16_t> fontId;
    double height = 240;
    uint32_t color = 0xFF000000u;
    uint8_t align = 0;  // 0 left, 1 right, 2 centre, 3 justify
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
    std::string variable;
    std::string text;
};

// What a frame does to its timeline, in the order of its tags.
struct SPlace {
    uint16_t depth = 0;
    bool move = false;
    std::optional<uint16_t> characterId;
    std::optional<SMatrix> matrix;
    std::optional<SCxform> cxform;
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
};
struct SRemove {
    uint16_t depth = 0;
};
struct SDoAction {
    std::vector<uint8_t> actions;
};
// How a frame starts an event sound. Positions are in samples at 44.1 kHz.
struct SSoundEnvelopePoint {
    uint32_t position = 0;
    uint16_t left = 32768;  // 32768 = full level
    uint16_t right = 32768;
};
struct SStartSound {
    uint16_t soundId = 0;
    bool stop = false;
    // Not started again while it is still playing.
    bool noMultiple = false;
    std::optional<uint32_t> inPoint;
    std::optional<uint32_t> outPoint;
    uint16_t loops = 1;
    std::vector<SSoundEnvelopePoint> envelope;
};
using SControl = std::variant<SPlace, SRemove, SDoAction, SStartSound>;

// The sound a timeline streams: one block of compressed samples per frame that has one.
struct SSoundStream {
    uint8_t format = 0;  // 0 or 3 raw, 1 ADPCM, 2 MP3
    uint32_t rate = 0;
    bool stereo = false;
    bool sixteenBit = true;
    std::map<uint16_t, std::vector<uint8_t>> blocks;  // by 0-based frame
};

struct STimeline {
    uint16_t frameCount = 0;
    std::vector<std::vector<SControl>> frames;
    std::map<std::string, uint16_t> labels;  // label to 0-based frame, case kept
    std::shared_ptr<const SSoundStream> stream;
};

struct SSound {
    uint8_t format = 0;  // 0 or 3 raw, 1 ADPCM, 2 MP3
    uint32_t rate = 0;
    bool stereo = false;
    bool sixteenBit = false;
    uint32_t sampleCount = 0;
    std::vector<uint8_t> data;
};

using SCharacter = std::variant<SShape, SBitmap, SButton, STimeline, SFont, SEditText, SSound>;
