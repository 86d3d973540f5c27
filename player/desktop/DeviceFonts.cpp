/*
 * Builds a player font from the system's glyph outlines. The generic names are mapped to DejaVu
 * families first. Each glyph's pen steps become line and curve edges in a single fill, indexed by
 * character code.
 */
#include "player/desktop/DeviceFonts.h"

#include "player/desktop/SystemGlyphs.h"

namespace {

// The names movies use for the player's generic fonts.
std::string FamilyOf(const std::string& name) {
    // An empty name counts as _sans.
    if (name == "_sans" || name.empty()) {
        return "DejaVu Sans";
    }
    if (name == "_serif") {
        return "DejaVu Serif";
    }
    if (name == "_typewriter") {
        return "DejaVu Sans Mono";
    }
    // Any other name is looked up as it stands.
    return name;
}

}  // namespace

std::shared_ptr<const SFont> DesktopDeviceFont(const SFont& named) {
    const SSystemGlyphs system = SystemGlyphs(FamilyOf(named.name), named.bold, named.italic);
    if (system.glyphs.empty()) {
        return nullptr;
    }
    auto font = std::make_shared<SFont>();
    font->name = named.name;
    font->bold = named.bold;
    font->italic = named.italic;
    // Layout is always set, so text uses the system advances and metrics.
    font->hasLayout = true;
    font->ascent = system.metrics.ascent;
    font->descent = system.metrics.descent;
    font->leading = system.metrics.leading;
    for (const SSwfGlyph& glyph : system.glyphs) {
        SShape shape;
        std::vector<SEdge> edges;
        float x = 0, y = 0;
        // Each step moves the pen. Lines and curves add an edge from the last pen point, and any
        // other step kind only moves the pen.
        for (const SSwfGlyph::SStep& step : glyph.steps) {
            const auto toX = static_cast<float>(step.x);
            const auto toY = static_cast<float>(step.y);
            if (step.kind == SSwfGlyph::kLine) {
                edges.push_back({x, y, 0, 0, toX, toY, false});
            } else if (step.kind == SSwfGlyph::kCurve) {
                edges.push_back({x, y, static_cast<float>(step.cx), static_cast<float>(step.cy),
                                 toX, toY, true});
            }
            x = toX;
            y = toY;
        }
        shape.fills.emplace_back();
        shape.fillEdges.push_back(std::move(edges));
        // A glyph's index is its place in the list. A later glyph with the same code takes over
        // the code.
        font->byCode[glyph.code] = font->glyphs.size();
        font->codes.push_back(glyph.code);
        font->advances.push_back(glyph.advance);
        font->glyphs.push_back(std::move(shape));
    }
    return font;
}
