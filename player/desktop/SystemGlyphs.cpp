/*
 * Builds the fallback glyph set for a font family: it makes a font description with the requested
 * weight and slant, sizes it to the movie's em, outlines a fixed set of characters and reads the
 * ascent, descent and leading at that size. If the bubble GUI cannot start or no valid font
 * results, it returns an empty set.
 */
#include "player/desktop/SystemGlyphs.h"

#include <cmath>

#include "editor/bubble/BubbleFont.h"
#include "editor/bubble/BubbleGui.h"
#include "project/model/LogFont.h"
#include "publish/BubbleGlyphs.h"

SSystemGlyphs SystemGlyphs(const std::string& family, bool bold, bool italic) {
    SSystemGlyphs out;
    if (!EnsureBubbleGui()) {
        return out;
    }
    CLogFont logFont = CLogFont::Default();
    logFont.SetFaceName(family);
    logFont.m_nWeight = bold ? 700 : 400;
    logFont.m_bItalic = italic ? 1 : 0;
    const CBubbleFont font(logFont, -kSwfFontEm);
    if (!font.IsValid()) {
        return out;
    }
    std::u16string text;
    for (char16_t c = 0x20; c < 0x180; ++c) {
        text.push_back(c);
    }
    for (char16_t c = 0x2010; c < 0x203B; ++c) {
        text.push_back(c);
    }
    text.push_back(0x20AC);
    out.glyphs = GlyphsOf(font, text);
    qreal ascent = 0, descent = 0, leading = 0;
    font.Metrics(kSwfFontEm, &ascent, &descent, &leading);
    out.metrics = {static_cast<uint16_t>(std::lround(ascent)),
                   static_cast<uint16_t>(std::lround(descent)),
                   static_cast<int16_t>(std::lround(leading))};
    return out;
}
