// Drawing: solid, gradient and bitmap fills land on the pixels they cover, edges are
// anti-aliased, clipping layers limit what lies above them, and a moved object moves.
#include <gtest/gtest.h>

#include "player/Player.h"
#include "tests/player/MovieBuilder.h"

namespace {

uint32_t At(const SPicture& p, int x, int y) {
    return p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)];
}

int Channel(uint32_t argb, int shift) {
    return static_cast<int>(argb >> shift & 0xFF);
}

SPicture Frame(const Bytes& movie, int frames = 1) {
    CPlayer player(movie, "m.swf");
    for (int i = 0; i < frames; ++i) {
        player.Advance();
    }
    SPicture picture;
    picture.Reset(player.StageWidth(), player.StageHeight(), 0);
    player.Render(picture);
    return picture;
}

TEST(PlayerRender, SolidRectangleCoversExactlyItsPixels) {
    CMovieBuilder m(40, 30);
    m.Background(0x0000FF).Rect(1, 10, 5, 20, 10, 0xFF0000FFu).Place(1, 1).ShowFrame();
    const SPicture p = Frame(m.Build());
    EXPECT_EQ(At(p, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(At(p, 29, 14), 0xFFFF0000u);
    EXPECT_EQ(At(p, 9, 5), 0xFF0000FFu);
    EXPECT_EQ(At(p, 30, 14), 0xFF0000FFu);
    EXPECT_EQ(At(p, 20, 15), 0xFF0000FFu);
}

TEST(PlayerRender, EdgesBetweenPixelsAreBlended) {
    // Placed half a pixel to the right: columns 10 and 30 are half covered.
    CMovieBuilder half(40, 30);
    half.Background(0x000000).Rect(1, 10, 5, 20, 10, 0xFFFFFFFFu);
    half.Tag(26, {0x06, 1, 0, 1, 0, 0x0A, 0xA0, 0x00});  // at x = 10 units
    half.ShowFrame();
    const SPicture p = Frame(half.Build());
    const int left = Channel(At(p, 10, 8), 16);
    const int right = Channel(At(p, 30, 8), 16);
    EXPECT_NEAR(left, 128, 3);
    EXPECT_NEAR(right, 128, 3);
    EXPECT_EQ(Channel(At(p, 20, 8), 16), 255);
}

TEST(PlayerRender, GradientRunsFromOneColourToTheOther) {
    CMovieBuilder m(100, 20);
    m.GradientRect(1, 0, 0, 100, 20, 0x000000FFu, 0xFFFFFFFFu).Place(1, 1).ShowFrame();
    const SPicture p = Frame(m.Build());
    EXPECT_LT(Channel(At(p, 1, 10), 0), 8);
    EXPECT_NEAR(Channel(At(p, 50, 10), 0), 128, 4);
    EXPECT_GT(Channel(At(p, 98, 10), 0), 247);
}

TEST(PlayerRender, BitmapFillShowsItsPixelsWithTheirAlpha) {
    // 2 x 2: red, green / blue, half-transparent white (premultiplied).
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80808080u};
    CMovieBuilder m(20, 20);
    m.Background(0x000000).Lossless2(5, 2, 2, pixels).BitmapRect(1, 5, 4, 4, 2, 2).Place(1, 1);
    m.ShowFrame();
    const SPicture p = Frame(m.Build());
    EXPECT_EQ(At(p, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(p, 5, 4), 0xFF00FF00u);
    EXPECT_EQ(At(p, 4, 5), 0xFF0000FFu);
    EXPECT_EQ(At(p, 5, 5), 0xFF808080u);
    EXPECT_EQ(At(p, 6, 6), 0xFF000000u);
}

TEST(PlayerRender, ClipLayerMasksOnlyTheDepthsItCovers) {
    CMovieBuilder m(40, 20);
    m.Background(0x000000);
    m.Rect(1, 0, 0, 20, 20, 0xFFFFFFFFu);   // the mask: left half
    m.Rect(2, 0, 0, 40, 10, 0xFF0000FFu);   // red top band, masked
    m.Rect(3, 0, 10, 40, 10, 0x00FF00FFu);  // green bottom band above the mask's depths
    m.Place(1, 1, 0, 0, 2).Place(2, 2).Place(3, 3).ShowFrame();
    const SPicture p = Frame(m.Build());
    EXPECT_EQ(At(p, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(At(p, 30, 5), 0xFF000000u);
    EXPECT_EQ(At(p, 5, 15), 0xFF00FF00u);
    EXPECT_EQ(At(p, 30, 15), 0xFF00FF00u);
}

TEST(PlayerRender, TimelineMovesAndRemovesObjects) {
    CMovieBuilder m(40, 20, 3);
    m.Background(0x000000).Rect(1, 0, 0, 5, 5, 0xFFFFFFFFu).Place(1, 1).ShowFrame();
    m.Move(1, 20, 10).ShowFrame();
    m.Remove(1).ShowFrame();
    const SPicture first = Frame(m.Build(), 1);
    const SPicture second = Frame(m.Build(), 2);
    const SPicture third = Frame(m.Build(), 3);
    EXPECT_EQ(At(first, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(At(second, 2, 2), 0xFF000000u);
    EXPECT_EQ(At(second, 22, 12), 0xFFFFFFFFu);
    EXPECT_EQ(At(third, 22, 12), 0xFF000000u);
    // The fourth frame loops to the first.
    EXPECT_EQ(At(Frame(m.Build(), 4), 2, 2), 0xFFFFFFFFu);
}

TEST(PlayerRender, StageScalesToThePicture) {
    CMovieBuilder m(40, 20);
    m.Background(0x000000).Rect(1, 10, 0, 10, 10, 0xFFFFFFFFu).Place(1, 1).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    SPicture p;
    p.Reset(80, 60, 0);
    player.Render(p);
    // Twice as large, centred vertically: the stage's top is at row 10.
    EXPECT_EQ(At(p, 25, 15), 0xFFFFFFFFu);
    EXPECT_EQ(At(p, 25, 35), 0xFF000000u);
    EXPECT_EQ(At(p, 15, 15), 0xFF000000u);
}

TEST(PlayerRender, ScaleModesPlaceTheStageInThePicture) {
    // A red 40 x 20 stage on green, a blue square at stage (10..20, 0..10); an 80 x 80 picture.
    CMovieBuilder m(40, 20);
    m.Background(0x00FF00).Rect(1, 0, 0, 40, 20, 0xFF0000FFu).Rect(2, 10, 0, 10, 10, 0x0000FFFFu);
    m.Place(1, 1).Place(2, 2).ShowFrame();
    constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
    struct SCase {
        EScaleMode mode;
        std::vector<std::tuple<int, int, uint32_t>> pixels;
        // A picture pixel and the stage pixel under it.
        double px, py, sx, sy;
    };
    const SCase cases[] = {
        // Twice as large, bars above and below.
        {EScaleMode::ShowAll,
         {{30, 30, kBlue}, {50, 30, kRed}, {30, 10, kGreen}, {30, 70, kGreen}},
         30,
         30,
         15,
         5},
        // Four times, cropped left and right: no bars.
        {EScaleMode::NoBorder,
         {{20, 20, kBlue}, {60, 20, kRed}, {20, 60, kRed}, {40, 78, kRed}},
         20,
         20,
         15,
         5},
        // Twice as wide and four times as high.
        {EScaleMode::ExactFit,
         {{30, 20, kBlue}, {30, 50, kRed}, {50, 20, kRed}, {2, 78, kRed}},
         30,
         20,
         15,
         5},
        // Its own size, centred.
        {EScaleMode::NoScale,
         {{35, 35, kBlue}, {45, 35, kRed}, {10, 10, kGreen}, {35, 55, kGreen}},
         35,
         35,
         15,
         5},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        CPlayer player(m.Build(), "m.swf");
        player.SetScaleMode(c.mode);
        player.Advance();
        SPicture p;
        p.Reset(80, 80, 0);
        player.Render(p);
        for (const auto& [x, y, color] : c.pixels) {
            EXPECT_EQ(At(p, x, y), color) << x << "," << y;
        }
        double sx = 0, sy = 0;
        ASSERT_TRUE(player.PictureToStage(c.px + 0.5, c.py + 0.5, 80, 80, sx, sy));
        EXPECT_NEAR(sx, c.sx, 0.5);
        EXPECT_NEAR(sy, c.sy, 0.5);
    }
    for (const char* name : {"showAll", "NOBORDER", "exactFit", "noscale"}) {
        EXPECT_TRUE(ScaleModeNamed(name).has_value()) << name;
    }
    EXPECT_FALSE(ScaleModeNamed("fit").has_value());
}

TEST(PlayerRender, TextInAFontWithoutGlyphsIsDrawnWithTheHostsFont) {
    // The host's font has one glyph: a full em square for "I", half an em wide.
    auto font = std::make_shared<SFont>();
    SShape square;
    square.fills.emplace_back();
    square.fillEdges.push_back({{0, -1024, 0, 0, 512, -1024, false},
                                {512, -1024, 0, 0, 512, 0, false},
                                {512, 0, 0, 0, 0, 0, false},
                                {0, 0, 0, 0, 0, -1024, false}});
    font->glyphs.push_back(square);
    font->codes.push_back('I');
    font->byCode['I'] = 0;
    font->advances.push_back(1024);
    font->hasLayout = true;
    font->ascent = 1024;
    font->descent = 0;
    CMovieBuilder m(100, 40);
    m.Background(0xFFFFFF).DeviceFont(1, "_sans", true);
    m.EditText(2, 1, 0, 0, 100, 40, 20, 0x000000FFu, "II").Place(2, 1).ShowFrame();
    std::vector<std::string> asked;
    auto draw = [&](bool withFonts) {
        CPlayer player(m.Build(), "m.swf");
        if (withFonts) {
            player.SetDeviceFonts([&](const SFont& named) {
                asked.push_back(named.name + (named.bold ? " bold" : ""));
                return font;
            });
        }
        player.Advance();
        SPicture p;
        p.Reset(100, 40, 0);
        player.Render(p);
        player.Render(p);
        return std::make_pair(p, player.Messages());
    };
    const auto [blank, reported] = draw(false);
    EXPECT_EQ(At(blank, 4, 10), 0xFFFFFFFFu);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("without embedded glyphs"), std::string::npos);
    // Two 20-pixel em squares half an em wide, one em apart, from the 2-pixel gutter on.
    const auto [drawn, none] = draw(true);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(asked, std::vector<std::string>{"_sans bold"});
    EXPECT_EQ(At(drawn, 7, 10), 0xFF000000u);
    EXPECT_EQ(At(drawn, 14, 10), 0xFFFFFFFFu);
    EXPECT_EQ(At(drawn, 27, 10), 0xFF000000u);
    EXPECT_EQ(At(drawn, 35, 10), 0xFFFFFFFFu);
}

}  // namespace
