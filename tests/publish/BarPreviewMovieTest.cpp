// The scheme page's preview movie: the bar alone, as high as a movie of that width has it, in
// the chosen colours, playing so that the bar moves; played in Quillo's own player.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "player/Player.h"
#include "publish/controlbar/BarPreviewMovie.h"
#include "settings/ControlScheme.h"
#include "tests/support/TempDir.h"

namespace {

// Swaps the low and high bytes of a red-in-low-byte colour and adds full alpha, giving the
// player's pixel order; e.g. 0x00C0B0A0 becomes 0xFFA0B0C0.
uint32_t Argb(uint32_t colorref) {
    return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

TEST(BarPreviewMovie, PlaysTheBarInEachLookAndScheme) {
    struct SCase {
        EBarStyle style;
        size_t scheme;
        int32_t width;
        int height;
    };
    // Each case pairs a bar style with an index into the built-in schemes, a movie width and the
    // bar height expected for that style at that width.
    const SCase cases[] = {{kBarClassic, 0, 420, 23},
                           {kBarVistaGlass, 4, 420, 29},
                           {kBarGlassoSquare, 7, 600, 29},
                           {kBarGlassoRound, 13, 100, 28}};
    CTempDir dir;
    for (const SCase& c : cases) {
        const CControlScheme& scheme = BuiltInSchemes()[c.scheme];
        SBarPreview preview;
        preview.nWidth = c.width;
        preview.style = c.style;
        preview.colors = scheme.m_cr;
        preview.switches = {.bInfo = true, .bTime = true, .bVolume = true, .bStopEnd = true};
        preview.nBackground = 0x00C0B0A0;
        EXPECT_EQ(BarPreviewHeight(preview), c.height) << scheme.m_strName;
        const std::string path = dir.File(scheme.m_strName + ".swf");
        std::string why;
        ASSERT_TRUE(WriteBarPreviewMovie(preview, path, why)) << why;
        std::ifstream in(path, std::ios::binary);
        // Reads the written movie whole, so the player works from the file on disk rather than
        // from anything kept in memory.
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        CPlayer player(bytes, "preview.swf");
        EXPECT_EQ(player.StageWidth(), c.width);
        EXPECT_EQ(player.StageHeight(), c.height);
        EXPECT_EQ(player.FrameRate(), kBarPreviewRate);

        SPicture first;
        first.Reset(c.width, c.height, 0);
        // One advance before rendering, so the picture shows the movie's first frame.
        player.Advance();
        player.Render(first);
        // The panel and the buttons in the scheme's colours.
        for (size_t colour : {kColorPanel, kColorButton}) {
            EXPECT_NE(
                std::find(first.pixels.begin(), first.pixels.end(), Argb(scheme.m_cr[colour])),
                first.pixels.end())
                << scheme.m_strName << " colour " << colour;
        }
        // Three seconds of playback at the preview's frame rate, long enough for the bar to have
        // moved.
        for (int i = 0; i < 3 * kBarPreviewRate; ++i) {
            player.Advance();
        }
        // Copying the first picture gives the same size, so the only way the comparison can fail
        // is the bar itself not changing.
        SPicture later = first;
        player.Render(later);
        EXPECT_NE(later.pixels, first.pixels) << scheme.m_strName << ": the bar does not move";
    }
}

TEST(BarPreviewMovie, AnUnwritablePlaceIsReported) {
    CTempDir dir;
    std::string why;
    // A default preview aimed at a folder that does not exist must fail and say why, rather than
    // leave `why` empty.
    EXPECT_FALSE(WriteBarPreviewMovie({}, dir.File("missing/preview.swf"), why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
