// The outlines of a system font in the movie's font units, for text a movie shows in a font it
// does not carry.
#pragma once

#include <string>
#include <vector>

#include "swf/SwfFontGlyphs.h"

struct SSystemGlyphs {
    std::vector<SSwfGlyph> glyphs;
    SSwfFontMetrics metrics;
};

// The glyphs of Latin text (Basic Latin to Latin Extended-A, common punctuation, the euro) of
// the system font that best matches `family`; empty when there is no usable font.
SSystemGlyphs SystemGlyphs(const std::string& family, bool bold, bool italic);
