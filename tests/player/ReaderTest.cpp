// Reading movies: both forms of the file, and damaged or foreign movies stopped with a message
// that says what is wrong instead of a crash.
#include <gtest/gtest.h>

#include "player/Player.h"
#include "player/PlayerError.h"
#include "tests/player/MovieBuilder.h"

namespace {

// Reads the movie, plays one frame and draws it, so a CPlayerError thrown while reading, playing
// or drawing is caught. Returns an empty string when nothing is thrown, and only CPlayerError is
// caught.
std::string ErrorOf(const Bytes& movie) {
    try {
        CPlayer player(movie, "m.swf");
        player.Advance();
        SPicture picture;
        picture.Reset(player.StageWidth(), player.StageHeight(), 0);
        player.Render(picture);
    } catch (const CPlayerError& error) {
        return error.what();
    }
    return {};
}

// One red square placed at depth 1: the valid movie that the zero-length case damages.
Bytes SimpleMovie() {
    CMovieBuilder m(40, 30);
    m.Rect(1, 0, 0, 10, 10, 0xFF0000FFu).Place(1, 1).ShowFrame();
    return m.Build();
}

TEST(PlayerReader, ReadsCompressedAndUncompressedAlike) {
    CMovieBuilder m(40, 30, 2);
    m.Rect(1, 0, 0, 10, 10, 0xFF0000FFu).Place(1, 1).ShowFrame().ShowFrame();
    // One builder gives both forms, so every property must read the same from each; the rate 12 is
    // the one Build always writes.
    for (bool compressed : {false, true}) {
        CPlayer player(m.Build(compressed), "m.swf");
        EXPECT_EQ(player.StageWidth(), 40);
        EXPECT_EQ(player.StageHeight(), 30);
        EXPECT_EQ(player.FrameCount(), 2);
        EXPECT_DOUBLE_EQ(player.FrameRate(), 12);
        EXPECT_TRUE(player.Messages().empty());
    }
}

TEST(PlayerReader, DamagedMoviesStopWithAClearError) {
    const Bytes good = SimpleMovie();
    // A file cut inside a long tag: the tag claims more bytes than remain.
    Bytes lengthPastEnd = CMovieBuilder(40, 30).Tag(200, Bytes(100, 7)).Build();
    // The tag's body is 100 bytes, so after cutting 50 its header claims more than the file still
    // holds.
    lengthPastEnd.resize(lengthPastEnd.size() - 50);
    Bytes compressedCut = CMovieBuilder(40, 30).Rect(1, 0, 0, 10, 10, 0xFFu).Build(true);
    // Halving cuts the compressed stream mid-way; the expected error only needs to name the file.
    compressedCut.resize(compressedCut.size() / 2);
    Bytes zeroSize = good;
    // Bytes 4 to 7 are the header's length field, written little-endian by Build.
    zeroSize[4] = 0;
    zeroSize[5] = 0;
    zeroSize[6] = 0;
    zeroSize[7] = 0;
    CMovieBuilder styleIndex(40, 30);
    // A shape whose records select fill 1 but which defines no fill.
    styleIndex.Tag(32, {1, 0, 0x10, 0x00, 0, 0, 0x10, 0x12, 0x00});
    CMovieBuilder characterZero(40, 30);
    // Defines its rectangle with id 0.
    characterZero.Rect(0, 0, 0, 5, 5, 0xFFu);
    CMovieBuilder shortBitmap(40, 30);
    shortBitmap.Tag(36, {2, 0, 5, 4, 0, 4, 0, 0x78, 0x9C, 0x03, 0x00});
    const struct {
        const char* name;
        Bytes movie;
        const char* error;
    } cases[] = {
        {"empty file", {}, "too short"},
        {"not a movie", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a movie"},
        {"LZMA movie", {'Z', 'W', 'S', 13, 100, 0, 0, 0, 0, 0}, "LZMA"},
        {"zero length in header", zeroSize, "length 0"},
        {"tag longer than the file", lengthPastEnd, "claims"},
        {"compressed body cut", compressedCut, "m.swf"},
        {"style index past the styles", styleIndex.Build(), "style index 1"},
        {"character 0", characterZero.Build(), "character 0"},
        {"bitmap data short", shortBitmap.Build(), "damaged or short"},
    };
    // A case passes only if its phrase appears in the message. A movie that throws nothing gives
    // an empty string and fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf(c.movie);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PlayerReader, UnknownTagsAndActionsAreSkippedAndReportedOnce) {
    CMovieBuilder m(40, 30, 2);
    // Two tags with the same unknown code, and below two of the same unknown action, each add only
    // one message.
    m.Tag(200, {1, 2, 3}).Tag(200, {4}).Rect(1, 0, 0, 10, 10, 0xFFu).Place(1, 1);
    m.Action(CScript().Op(0x3C).Op(0x3C).Push("v").Push(5).Op(0x1D)).ShowFrame();
    m.Tag(19, {1, 2}).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    player.Advance();
    // "5" shows that the script went on past the unknown actions to set v. The test expects both
    // tag messages ahead of the action's.
    EXPECT_EQ(player.GetVariable("v"), "5");
    const auto& messages = player.Messages();
    ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(messages);
    EXPECT_NE(messages[0].find("tag 200 is skipped"), std::string::npos);
    EXPECT_NE(messages[1].find("sound stream block comes before its head"), std::string::npos);
    EXPECT_NE(messages[2].find("action 0x3C"), std::string::npos);
}

// Placing id 9, which is never defined, must not throw: the frame still renders and exactly one
// message names the character.
TEST(PlayerReader, PlacingAnUndefinedCharacterDrawsNothingAndSaysSo) {
    CMovieBuilder m(40, 30);
    m.Place(9, 1).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    SPicture picture;
    picture.Reset(40, 30, 0);
    player.Render(picture);
    ASSERT_EQ(player.Messages().size(), 1u);
    EXPECT_NE(player.Messages()[0].find("character 9 is placed but not defined"),
              std::string::npos);
}

}  // namespace
