// Buttons, fonts, edit text, sounds and placements.
#include "player/ByteReader.h"
#include "player/CharacterReader.h"
#include "player/Messages.h"

SButton ReadButton2(CByteReader& in) {
    SButton button;
    in.U8();  // track as menu
    // The action offset counts from where its own field starts, which is this position.
    const size_t actionStart = in.Position();
    const uint16_t actionOffset = in.U16();
    for (;;) {
        const uint8_t flags = in.U8();
        if (flags == 0) {
            break;
        }
        SButtonRecord r;
        // The low four bits say which button states show this record.
        r.states = flags & 0x0Fu;
        r.characterId = in.U16();
        r.depth = in.U16();
        r.matrix = in.Matrix();
        r.cxform = in.Cxform(true);
        if (flags & 0x10u) {
            in.Fail("button filters are not played");
        }
        if (flags & 0x20u) {
            in.U8();  // blend mode
        }
        button.records.push_back(r);
    }
    // An offset of 0 means the button has no actions.
    if (actionOffset == 0) {
        return button;
    }
    // Any bytes between the last record and the actions are skipped. For example, with actionStart
    // 1, offset 30 and position 25, 5 bytes are skipped. An offset that points back into the
    // records is reported through Fail.
    if (actionStart + actionOffset != in.Position()) {
        if (actionStart + actionOffset < in.Position()) {
            in.Fail("button actions overlap its records");
        }
        in.Skip(actionStart + actionOffset - in.Position());
    }
    for (;;) {
        const uint16_t size = in.U16();
        SButtonCondition cond;
        cond.conditions = in.U16();
        // A size of 0 marks the last condition, whose actions run to the end of the tag. Any other
        // size counts its own 4 header bytes, so a size of 10 leaves 6 bytes of actions.
        const size_t length = size == 0 ? in.Remaining() : size_t(size);
        if (size != 0 && length < 4) {
            in.Fail("button condition shorter than its header");
        }
        const auto actions = in.Bytes(size == 0 ? length : length - 4);
        cond.actions.assign(actions.begin(), actions.end());
        button.conditions.push_back(std::move(cond));
        if (size == 0) {
            break;
        }
    }
    return button;
}

SFont ReadFont2(CByteReader& in, bool font3) {
    SFont font;
    const uint8_t flags = in.U8();
    const bool hasLayout = (flags & 0x80u) != 0;
    const bool wideOffsets = (flags & 0x08u) != 0;
    const bool wideCodes = (flags & 0x04u) != 0;
    font.italic = (flags & 0x02u) != 0;
    font.bold = (flags & 0x01u) != 0;
    in.U8();  // language
    const auto name = in.Bytes(in.U8());
    font.name.assign(name.begin(), name.end());
    const uint16_t count = in.U16();
    const size_t tableStart = in.Position();
    // The table holds one offset per glyph and one more, where the code table starts.
    std::vector<uint32_t> offsets(count + 1u);
    for (uint32_t i = 0; i <= count; ++i) {
        // With no glyphs there is no table at all, so nothing is read.
        if (i == count && count == 0) {
            break;
        }
        offsets[i] = wideOffsets ? in.U32() : in.U16();
    }
    if (count > 0) {
        // Each glyph runs from its offset to the next one; the last one ends at the codes.
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t end = offsets[i + 1u];
            // Each glyph must start exactly where the reader stands. For example, two glyphs with
            // narrow offsets make a 6-byte table, so the first offset must be 6.
            if (offsets[i] > end || tableStart + offsets[i] != in.Position()) {
                in.Fail("glyph " + std::to_string(i) + " offset does not follow its table");
            }
            const auto bytes = in.Bytes(end - offsets[i]);
            // Each glyph is read from a reader over just its own bytes.
            CByteReader glyph(bytes, "glyph " + std::to_string(i));
            font.glyphs.push_back(ReadGlyph(glyph));
        }
    }
    for (uint16_t i = 0; i < count; ++i) {
        // One code per glyph follows the glyphs, 16-bit when wideCodes is set.
        font.codes.push_back(wideCodes ? in.U16() : in.U8());
        font.byCode.emplace(font.codes.back(), i);
    }
    // Glyph units: 1024 to the em, or 20 times that for the third form.
    const double unit = font3 ? 1.0 / 20 : 1.0;
    font.hasLayout = hasLayout;
    if (hasLayout) {
        // For example, a third-form ascent of 20480 becomes 1024.
        font.ascent = in.S16() * unit;
        font.descent = in.S16() * unit;
        font.leading = in.S16() * unit;
        for (uint16_t i = 0; i < count; ++i) {
            font.advances.push_back(in.S16() * unit);
        }
        // Each glyph's bounds are read and then dropped.
        for (uint16_t i = 0; i < count; ++i) {
            in.Rect();
        }
        const uint16_t kerning = in.U16();
        // Each kerning pair is two codes (2 or 4 bytes together) and a signed adjustment, all of
        // which are skipped.
        for (uint16_t i = 0; i < kerning; ++i) {
            in.Skip(wideCodes ? 4 : 2);
            in.S16();
        }
    }
    // Third-form outlines are scaled down to the same 1024-to-the-em units, and only the first
    // fill's edges are scaled.
    if (font3) {
        for (SShape& g : font.glyphs) {
            for (auto& e : g.fillEdges[0]) {
                e = {e.x0 / 20, e.y0 / 20, e.cx / 20, e.cy / 20, e.x1 / 20, e.y1 / 20, e.curve};
            }
        }
    }
    return font;
}

SEditText ReadEditText(CByteReader& in) {
    SEditText t;
    t.bounds = in.Rect();
    // Two flag bytes decide which of the optional fields below are present, and they are always
    // read in this order.
    const uint8_t f0 = in.U8();
    const uint8_t f1 = in.U8();
    const bool hasText = f0 & 0x80u;
    t.wordWrap = f0 & 0x40u;
    t.multiline = f0 & 0x20u;
    t.readOnly = f0 & 0x08u;
    const bool hasColor = f0 & 0x04u;
    const bool hasMaxLength = f0 & 0x02u;
    const bool hasFont = f0 & 0x01u;
    const bool hasFontClass = f1 & 0x80u;
    const bool hasLayout = f1 & 0x20u;
    t.border = f1 & 0x08u;
    t.useOutlines = f1 & 0x01u;
    if (hasFont) {
        t.fontId = in.U16();
    }
    if (hasFontClass) {
        // The font class name is read and dropped.
        in.String();
    }
    // The height is present with either a font ID or a font class.
    if (hasFont || hasFontClass) {
        t.height = in.U16();
    }
    if (hasColor) {
        t.color = in.Color(true);
    }
    if (hasMaxLength) {
        // The maximum length is read and dropped.
        in.U16();
    }
    if (hasLayout) {
        t.align = in.U8();
        t.leftMargin = in.U16();
        t.rightMargin = in.U16();
        t.indent = in.S16();
        t.leading = in.S16();
    }
    // The variable name is always present, and the initial text only when flagged.
    t.variable = in.String();
    if (hasText) {
        t.text = in.String();
    }
    return t;
}

namespace {

constexpr uint32_t kSoundRates[4] = {5512, 11025, 22050, 44100};

}  // namespace

SSound ReadSound(CByteReader& in) {
    SSound s;
    const uint8_t flags = in.U8();
    // The top four bits give the format, bits 2 and 3 index kSoundRates, bit 1 is 16-bit and bit 0
    // is stereo. For example, 0x2E gives format 2, 44100, 16-bit, mono.
    s.format = flags >> 4;
    s.rate = kSoundRates[(flags >> 2) & 3u];
    s.sixteenBit = (flags & 2u) != 0;
    s.stereo = (flags & 1u) != 0;
    s.sampleCount = in.U32();
    // The rest of the tag is the sound's data.
    const auto data = in.Rest();
    s.data.assign(data.begin(), data.end());
    return s;
}

SPlace ReadPlace2(CByteReader& in, CMessages& messages) {
    SPlace p;
    // Each optional field follows in the order of its flag bit, from 0x02 up.
    const uint8_t flags = in.U8();
    p.move = (flags & 0x01u) != 0;
    p.depth = in.U16();
    if (flags & 0x02u) {
        p.characterId = in.U16();
    }
    if (flags & 0x04u) {
        p.matrix = in.Matrix();
    }
    if (flags & 0x08u) {
        p.cxform = in.Cxform(true);
    }
    if (flags & 0x10u) {
        p.ratio = in.U16();
    }
    if (flags & 0x20u) {
        p.name = in.String();
    }
    if (flags & 0x40u) {
        p.clipDepth = in.U16();
    }
    // Clip event actions are only reported; their bytes are left unread.
    if (flags & 0x80u) {
        messages.Report("clip event actions are not played");
    }
    return p;
}

SPlace ReadPlace1(CByteReader& in) {
    SPlace p;
    p.characterId = in.U16();
    p.depth = in.U16();
    p.matrix = in.Matrix();
    // The colour transform is read only when bytes remain in the tag.
    if (!in.AtEnd()) {
        p.cxform = in.Cxform(false);
    }
    return p;
}

SStartSound ReadStartSound(CByteReader& in) {
    SStartSound start;
    start.soundId = in.U16();
    const uint8_t flags = in.U8();
    start.stop = (flags & 0x20u) != 0;
    start.noMultiple = (flags & 0x10u) != 0;
    if (flags & 0x01u) {
        start.inPoint = in.U32();
    }
    if (flags & 0x02u) {
        start.outPoint = in.U32();
    }
    if (flags & 0x04u) {
        start.loops = in.U16();
    }
    if (flags & 0x08u) {
        // Up to 255 points follow, each 8 bytes: a position and then the left and right levels.
        const uint8_t count = in.U8();
        for (uint8_t i = 0; i < count; ++i) {
            SSoundEnvelopePoint point;
            point.position = in.U32();
            point.left = in.U16();
            point.right = in.U16();
            start.envelope.push_back(point);
        }
    }
    return start;
}

SSoundStream ReadStreamHead(CByteReader& in) {
    SSoundStream stream;
    in.U8();  // the format the player would prefer; the blocks' own format is what counts
    const uint8_t flags = in.U8();
    stream.format = flags >> 4;
    stream.rate = kSoundRates[(flags >> 2) & 3u];
    stream.sixteenBit = (flags & 2u) != 0;
    stream.stereo = (flags & 1u) != 0;
    in.U16();  // samples per block: the blocks say it themselves
    return stream;
}
