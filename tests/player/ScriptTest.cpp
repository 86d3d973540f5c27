// Scripts and input: variables along slash and dot paths, targets, frame labels, buttons that
// react to the mouse and to keys, dragging, and a movie loaded into a sprite.
#include <gtest/gtest.h>

#include <map>

#include "player/Player.h"
#include "tests/player/MovieBuilder.h"

namespace {

// A sprite "inner" of two frames that stops on its first and counts in its own variable.
Bytes InnerSprite() {
    CMovieBuilder s(1, 1);
    // Stops the sprite on its first frame, then sets count to count + 1; count starts unset, and
    // the first test expects "1", so an unset variable adds as zero here.
    s.Action(CScript().Op(0x07).Push("count").Push("count").Op(0x1C).Push(1).Op(0x0A).Op(0x1D));
    s.ShowFrame();
    s.Label("second").ShowFrame();
    return s.Records();
}

TEST(PlayerScript, VariablesAndTargetsFollowTheirPaths) {
    CMovieBuilder m(40, 30, 2);
    // The sprite is placed under the instance name inner, which every slash and dot path below
    // resolves through.
    m.Sprite(3, 2, InnerSprite()).Place(3, 1, 0, 0, 0, "inner");
    CScript first;
    first.Push("/inner:shared").Push("set from root").Op(0x1D);  // slash path into the sprite
    first.Push("_root.inner.dotted").Push(7).Op(0x1D);           // dot path
    // SetTarget("inner") makes unqualified names land in the sprite until SetTarget("") returns to
    // the root, so "targeted" exists only inside inner.
    first.SetTarget("inner").Push("targeted").Push("yes").Op(0x1D).SetTarget("");
    // SetVariable takes the value from the top of the stack and the name below it, so the name
    // "back" is pushed before the value is read.
    first.Push("back").Push("/inner:shared").Op(0x1C).Op(0x1D);   // read back into the root
    // GetProperty takes the target and the property index; the sprite stopped on its first frame,
    // so this reads 1.
    first.Push("frame").Push("inner").Push(4).Op(0x22).Op(0x1D);  // _currentframe of inner
    m.Action(first).ShowFrame();
    CScript second;
    // The "target:label" form moves the inner sprite, not the root, to its frame labelled second.
    second.Push("inner:second").Goto2(false);  // label of the sprite's timeline
    second.Op(0x07);
    m.Action(second).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    EXPECT_EQ(player.GetVariable("/inner:shared"), "set from root");
    EXPECT_EQ(player.GetVariable("inner.dotted"), "7");
    EXPECT_EQ(player.GetVariable("/inner:targeted"), "yes");
    EXPECT_EQ(player.GetVariable("targeted"), "");
    EXPECT_EQ(player.GetVariable("back"), "set from root");
    EXPECT_EQ(player.GetVariable("/inner:count"), "1");
    EXPECT_EQ(player.GetVariable("frame"), "1");
    // Runs the root's second frame, whose script moves the sprite and stops the root; the next
    // Advance shows that the stop holds.
    player.Advance();
    // The sprite went to its labelled frame; the root stopped on its second.
    player.Advance();
    EXPECT_EQ(player.CurrentFrame(), 2);
    EXPECT_FALSE(player.Playing());
    // Still 1: the sprite's labelled frame has no script, and its first frame does not run again.
    EXPECT_EQ(player.GetVariable("/inner:count"), "1");
}

TEST(PlayerScript, ArithmeticBranchesAndProperties) {
    CMovieBuilder m(40, 30);
    m.Rect(1, 0, 0, 10, 10, 0xFFu);
    CMovieBuilder inner(1, 1);
    inner.Place(1, 1).ShowFrame();
    m.Sprite(2, 1, inner.Records()).Place(2, 5, 3, 4, 0, "box");
    CScript s;
    // i = 0; while (i < 5) i = i + 1  — with If and Jump.
    s.Push("i").Push(0).Op(0x1D);
    CScript body;
    body.Push("i").Push("i").Op(0x1C).Push(1).Op(0x0A).Op(0x1D);
    CScript test;
    // Less then Not leaves true once i reaches 5, so the If that follows leaves the loop.
    test.Push("i").Op(0x1C).Push(5).Op(0x0F).Op(0x12);
    // Branch offsets count from the end of the branch action; the extra 5 is the size of the Jump
    // after the body, so the If skips both the body and that Jump.
    const int16_t bodyLength = static_cast<int16_t>(body.Data().size() + 5);
    // Goes back over the test, the 5-byte If and the body with its Jump; for a test of T bytes and
    // a body of B bytes, it lands T + B + 10 bytes back, at the start of the test.
    const int16_t loopBack =
        static_cast<int16_t>(-(static_cast<int>(test.Data().size()) + 5 + bodyLength));
    for (uint8_t b : test.Data()) {
        s.Op(b);
    }
    s.Branch(0x9D, bodyLength);
    for (uint8_t b : body.Data()) {
        s.Op(b);
    }
    s.Branch(0x99, loopBack);
    s.Push("x").Push("box").Push(0).Op(0x22).Op(0x1D);  // _x
    s.Push("box").Push(2).Push(200).Op(0x23);           // _xscale = 200
    // The 10-unit rectangle, doubled by _xscale, reports a width of 20.
    s.Push("w").Push("box").Push(8).Op(0x22).Op(0x1D);  // _width
    s.Push("joined").Push("a").Push("b").Op(0x21).Op(0x1D);
    // ToInteger truncates "7.9" to 7.
    s.Push("whole").Push("7.9").Op(0x18).Op(0x1D);
    m.Action(s).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    EXPECT_EQ(player.GetVariable("i"), "5");
    EXPECT_EQ(player.GetVariable("x"), "3");
    EXPECT_EQ(player.GetVariable("w"), "20");
    EXPECT_EQ(player.GetVariable("joined"), "ab");
    EXPECT_EQ(player.GetVariable("whole"), "7");
}

TEST(PlayerScript, ButtonsAnswerTheMouseAndKeys) {
    CMovieBuilder m(100, 100, 3);
    m.Rect(1, 0, 0, 20, 20, 0xFF0000FFu);
    // Release (0x08) goes to frame 3; the key 'n' (code 110 << 9) sets a variable.
    m.Button(2, 1, 0x08, CScript().Goto(2));
    m.Button(4, 1, uint16_t(110 << 9), CScript().Push("key").Push("n").Op(0x1D));
    // The release button covers 40..60, so (10,10) misses it and (50,50) hits it.
    m.Place(2, 1, 40, 40).Place(4, 2, 0, 80);
    // The root stops on its first frame, so only the button can move it.
    m.Action(CScript().Op(0x07)).ShowFrame().ShowFrame().ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    player.MouseMove(10, 10);
    player.MouseDown();
    player.MouseUp();
    EXPECT_EQ(player.CurrentFrame(), 1) << "a click beside the button does nothing";
    player.MouseMove(50, 50);
    player.MouseDown();
    EXPECT_EQ(player.CurrentFrame(), 1) << "the press alone does nothing";
    player.MouseUp();
    EXPECT_EQ(player.CurrentFrame(), 3);
    // The key button sits elsewhere, and a key needs no pointer over it.
    player.KeyPress('n');
    EXPECT_EQ(player.GetVariable("key"), "n");
}

TEST(PlayerScript, DragFollowsTheMouseWithinItsLimits) {
    CMovieBuilder m(100, 100);
    m.Rect(1, 0, 0, 10, 10, 0x0000FFFFu);
    CMovieBuilder inner(1, 1);
    inner.Place(1, 1).ShowFrame();
    m.Sprite(2, 1, inner.Records()).Place(2, 1, 0, 0, 0, "knob");
    // startDrag("knob", lock to the pointer, within x 0..50 and y 0..0)
    m.Action(CScript().Push(0).Push(0).Push(50).Push(0).Push(1).Push(1).Push("knob").Op(0x27));
    m.ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    SPicture p;
    p.Reset(100, 100, 0);
    // The pixels are stored row by row, 100 to a row.
    auto blue = [&p](int x, int y) { return p.pixels[size_t(y) * 100 + size_t(x)] == 0xFF0000FFu; };
    player.MouseMove(30, 40);
    player.Render(p);
    // Locked to the pointer, the 10-unit square spans x 30..40, and y is clamped to 0, so it spans
    // 0..10.
    EXPECT_TRUE(blue(35, 5));
    EXPECT_FALSE(blue(5, 5));
    player.MouseMove(90, 40);
    player.Render(p);
    // x 90 is clamped to the limit 50, so the square spans 50..60 and stays at the top.
    EXPECT_TRUE(blue(55, 5));
    EXPECT_FALSE(blue(75, 5));
    EXPECT_FALSE(blue(55, 45));
}

TEST(PlayerScript, LoadsAMovieIntoASpriteAndRequestsOtherAddresses) {
    CMovieBuilder segment(40, 30);
    segment.Action(CScript().Push("loaded").Push("segment two").Op(0x1D)).ShowFrame();
    const Bytes segmentBytes = segment.Build(true);
    CMovieBuilder m(40, 30);
    CMovieBuilder empty(1, 1);
    empty.ShowFrame();
    m.Sprite(2, 1, empty.Records()).Place(2, 1, 0, 0, 0, "holder");
    // With flag 0x40, GetUrl2 loads the URL, pushed first, into the sprite named on top of the
    // stack.
    m.Action(CScript()
                 .Push("part2.swf")
                 .Push("holder")
                 .GetUrl2(0x40)
                 .Push("missing.swf")
                 .Push("holder")
                 .GetUrl2(0x40)
                 .GetUrl("http://example.org/help", "_blank"));
    m.ShowFrame();
    std::vector<std::string> asked;
    // The loader returns the movie's bytes, or nullopt when it has none, which gives a "cannot
    // load" message.
    CPlayer player(m.Build(), "m.swf", [&](const std::string& url) -> std::optional<Bytes> {
        asked.push_back(url);
        if (url == "part2.swf") {
            return segmentBytes;
        }
        return std::nullopt;
    });
    player.Advance();
    EXPECT_EQ(asked, (std::vector<std::string>{"part2.swf", "missing.swf"}));
    EXPECT_EQ(player.GetVariable("/holder:loaded"), "segment two");
    // The web address never reaches the loader; it is only recorded as a request with its target.
    ASSERT_EQ(player.Requests().size(), 1u);
    EXPECT_EQ(player.Requests()[0].url, "http://example.org/help");
    EXPECT_EQ(player.Requests()[0].target, "_blank");
    ASSERT_EQ(player.Messages().size(), 1u);
    EXPECT_NE(player.Messages()[0].find("cannot load the movie missing.swf"), std::string::npos);
}

TEST(PlayerScript, SoundObjectKeepsItsVolume) {
    CMovieBuilder m(40, 30);
    CScript s;
    // NewObject takes the class name and then an argument count of 0.
    s.Push("snd").Push(0).Push("Sound").Op(0x40).Op(0x1D);
    // CallMethod takes the method name, the object, the argument count and the arguments; Pop
    // discards setVolume's result.
    s.Push(40).Push(1).Push("snd").Op(0x1C).Push("setVolume").Op(0x52).Op(0x17);
    s.Push("v").Push(0).Push("snd").Op(0x1C).Push("getVolume").Op(0x52).Op(0x1D);
    m.Action(s).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    EXPECT_EQ(player.GetVariable("v"), "40");
    EXPECT_TRUE(player.Messages().empty()) << player.Messages()[0];
}

TEST(PlayerScript, HostVariablesAreSeenByTheFirstFrame) {
    CMovieBuilder m(40, 30);
    m.Action(CScript().Push("copy").Push("given").Op(0x1C).Op(0x1D)).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    // Set before the first Advance, so the first frame's script can read it.
    player.SetVariable("given", "hello");
    player.Advance();
    EXPECT_EQ(player.GetVariable("copy"), "hello");
}

TEST(PlayerScript, EndlessScriptsAreStopped) {
    CMovieBuilder m(40, 30);
    // A Jump of -5 lands on its own start, so it would loop forever unless the player cuts it off.
    m.Action(CScript().Branch(0x99, -5)).ShowFrame();
    CPlayer player(m.Build(), "m.swf");
    player.Advance();
    ASSERT_EQ(player.Messages().size(), 1u);
    EXPECT_NE(player.Messages()[0].find("too long"), std::string::npos);
}

}  // namespace
