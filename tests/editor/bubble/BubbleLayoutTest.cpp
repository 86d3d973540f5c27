/*
 * Checks how a bubble's shape and text are worked out: the pointer triangle, arrow shades,
 * underline and plaque sizes, how stored text becomes display lines, and how LayoutBubble places
 * those lines in the preview. Text is either split from m_pText or decoded from the counted list
 * in m_pFormat, chosen by m_bCountedLines, and BubbleDisplayLines returns a drawn and a measured
 * form of each line and can report characters left out. LayoutBubble then measures the lines with
 * the frame's font scaled to the shown view size and derives the text block, bubble rect, pointer
 * and navigation buttons. The fixture CBubbleTest supplies the project, its view and the frame
 * builders.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/bubble/BubbleColors.h"
#include "editor/bubble/BubbleFont.h"
#include "editor/bubble/BubbleLayout.h"
#include "editor/bubble/BubbleLines.h"
#include "tests/editor/bubble/BubbleTestSupport.h"

namespace {

using TLines = std::vector<std::u16string>;

// Keeps only each line's drawn text and drops its measured form, so whole results compare as lists
// of strings.
TLines Drawn(const std::vector<SBubbleLine>& lines) {
    TLines out;
    for (const auto& line : lines) {
        out.push_back(line.text);
    }
    return out;
}

TEST(BubbleEdgeCases, GeometryColoursAndLines) {
    const SRect rcBubble{0, 0, 120, 60};  // Z = 60 / 6 = 10
    struct SCase {
        const char* what;
        std::function<void()> check;
    };
    const SCase cases[] = {
        {"tip straight below: horizontal base of 2Z about the centre",
         [&] {
             // With the centre at (60,30) and the tip below, the base ends are (50,30) and
             // (70,30), and the first point is the tip itself.
             const auto p = PointerTriangle(rcBubble, 60, 30, {60, 190});
             EXPECT_EQ(p[0], (SBubblePoint{60, 190}));
             EXPECT_EQ(p[1], (SBubblePoint{50, 30}));
             EXPECT_EQ(p[2], (SBubblePoint{70, 30}));
         }},
        {"tip straight to the right: vertical base",
         [&] {
             // For a tip to the right the base stands upright at x = 60, from 30-10 to 30+10.
             const auto p = PointerTriangle(rcBubble, 60, 30, {300, 30});
             EXPECT_EQ(p[1], (SBubblePoint{60, 20}));
             EXPECT_EQ(p[2], (SBubblePoint{60, 40}));
         }},
        {"tip as far beside as below: vertical base",
         [&] {
             // The tip (100,70) is 40 beside the centre and 40 below it, so a tie takes the
             // upright base.
             const auto p = PointerTriangle(rcBubble, 60, 30, {100, 70});
             EXPECT_EQ(p[1].x, 60);
         }},
        {"underline thickness",
         [] {
             // The weight counts as well as the size: 38 at weight 700 and 42 at weight 400 both
             // give 3 pixels, while 20 at 400 gives 1.
             EXPECT_EQ(UnderlineThickness(38, 700), 3);
             EXPECT_EQ(UnderlineThickness(42, 400), 3);
             EXPECT_EQ(UnderlineThickness(20, 400), 1);
         }},
        {"white bubble arrow colours",
         [] {
             const SArrowColors c = ArrowColors({255, 255, 255});
             EXPECT_EQ(c.arrow, (SRgb{207, 207, 207}));
             EXPECT_EQ(c.dark, (SRgb{155, 155, 155}));
             EXPECT_EQ(c.light, (SRgb{254, 255, 255}));
         }},
        {"dark bubble arrow colours",
         [] {
             // In both cases the dark shade is each channel less 100, floored at 0 (255 to 155,
             // 128 to 28, 40 to 0); for this bubble the light shade is each channel plus 100 (100,
             // 228, 140).
             const SArrowColors c = ArrowColors({0, 128, 40});
             EXPECT_EQ(c.arrow, (SRgb{96, 80, 136}));
             EXPECT_EQ(c.dark, (SRgb{0, 28, 0}));
             EXPECT_EQ(c.light, (SRgb{100, 228, 140}));
         }},
        {"plaque frame for an M of 12 pixels",
         [] {
             const SRect text{100, 50, 200, 80};
             // Half of M, 6, widens the text rect on each side, while it grows by 5 up and down
             // (100 to 94, 50 to 45); the outer rect is the inner one grown by another 6 on every
             // side (94 to 88, 45 to 39).
             const SPlaqueFrame plaque = PlaqueFrame(text, 12);
             EXPECT_EQ(plaque.f, 6);
             EXPECT_EQ(plaque.rcInner, (SRect{94, 45, 206, 85}));
             EXPECT_EQ(plaque.rcOuter, (SRect{88, 39, 212, 91}));
         }},
        {"A, line break, line break, B in split form",
         [] {
             // The empty line between the two breaks becomes one space, so it still takes up a
             // line.
             EXPECT_EQ(SplitBubbleText(u"A\n\nB"), (TLines{u"A", u" ", u"B"}));
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(BubbleLines, SplitForms) {
    struct SCase {
        const char* what;
        std::u16string text;
        TLines lines;
    };
    // Five characters over the limit, so the second line holds exactly those five.
    const std::u16string longLine(kMaxSplitLineLength + 5, u'x');
    // A CR LF pair ends one line and a final pair adds no empty line. Each tab becomes one space.
    // An embedded NUL ends the text, which is why that string is built with an explicit length of
    // 5. A line longer than kMaxSplitLineLength breaks at exactly that length.
    const SCase cases[] = {
        {"empty text", u"", {}},
        {"carriage return and line feed end one line", u"A\r\nB\r\n", {u"A", u"B"}},
        {"an empty line between CR LF pairs shows a space", u"A\r\n\r\nB", {u"A", u" ", u"B"}},
        {"a tab is a space", u"A\tB\t\tC\n\tD", {u"A B  C", u" D"}},
        {"text ends at its terminator", std::u16string(u"A\nB\0C", 5), {u"A", u"B"}},
        {"a long line continues on the next",
         longLine,
         {std::u16string(kMaxSplitLineLength, u'x'), u"xxxxx"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitBubbleText(c.text), c.lines);
    }
}

TEST(BubbleLines, DisplayLinesDropOneTrailingSpace) {
    CFrameRecord frame;
    // Only one trailing space is dropped from the drawn text: "two  " keeps one space, and the
    // empty line stays empty.
    frame.m_pFormat = EncodeBubbleLines({u"one ", u"two  ", u""});
    frame.m_bCountedLines = 1;
    const auto counted = BubbleDisplayLines(frame);
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(Drawn(counted), (TLines{u"one", u"two ", u""}));
    // Counted lines are measured as stored, split lines without the space.
    EXPECT_EQ(counted[0].measure, u"one ");

    // Clearing the flag makes BubbleDisplayLines split m_pText instead of decoding m_pFormat.
    frame.m_bCountedLines = 0;
    frame.m_pText = u"one \ntwo";
    const auto split = BubbleDisplayLines(frame);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].measure, u"one");
}

// What no line can hold is counted, so that it can be reported; counted lines draw a tab as a
// space too.
TEST(BubbleLines, TextPastTheLastLineIsCounted) {
    CFrameRecord frame;
    std::u16string text;
    // Exactly kMaxBubbleLines lines of "ab" fill every line; nLeftOut starts at 99 so the test
    // shows that an exact fit writes 0.
    for (std::size_t i = 0; i < kMaxBubbleLines; ++i) {
        text += u"ab\n";
    }
    frame.m_pText = text;
    std::size_t nLeftOut = 99;
    EXPECT_EQ(BubbleDisplayLines(frame, &nLeftOut).size(), kMaxBubbleLines);
    EXPECT_EQ(nLeftOut, 0u);
    // The added text "cut\nhere" is 8 characters, its line break included, and all of them count
    // as left out.
    frame.m_pText = text + u"cut\nhere";
    EXPECT_EQ(BubbleDisplayLines(frame, &nLeftOut).size(), kMaxBubbleLines);
    EXPECT_EQ(nLeftOut, 8u);

    // Two lines over the limit, each a, tab, b, give 2 times 3 = 6 characters left out; m_pText is
    // still set but goes unread while the counted flag is on.
    frame.m_pFormat = EncodeBubbleLines(TLines(kMaxBubbleLines + 2, u"a\tb"));
    frame.m_bCountedLines = 1;
    const auto counted = BubbleDisplayLines(frame, &nLeftOut);
    ASSERT_EQ(counted.size(), kMaxBubbleLines);
    EXPECT_EQ(counted[0].text, u"a b");
    EXPECT_EQ(nLeftOut, 6u);
}

// By the expected lines, each entry is a length followed by that many characters, and a length of
// 5 with only two characters left reads just those two. 8000 and 0 end the list, while 7999 does
// not and yields an empty line.
TEST(BubbleLines, DamagedCountedListStaysInsideTheBlock) {
    struct SCase {
        const char* what;
        std::u16string format;
        TLines lines;
    };
    const SCase cases[] = {
        {"count longer than the block", std::u16string{5, u'a', u'b'}, {u"ab"}},
        {"no end marker", std::u16string{1, u'a', 7999, 1, u'b'}, {u"a", u"", u"b"}},
        {"end marker stops before later lines", std::u16string{1, u'a', 8000, 1, u'b'}, {u"a"}},
        {"a count of 0 ends the list", std::u16string{1, u'a', 0, 1, u'b'}, {u"a"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameRecord frame;
        frame.m_pFormat = c.format;
        frame.m_bCountedLines = 1;
        EXPECT_EQ(Drawn(BubbleDisplayLines(frame)), c.lines);
    }
    CFrameRecord many;
    // A block of 5000 kLineEmpty entries with no end marker still yields no more than
    // kMaxBubbleLines lines.
    many.m_pFormat = std::u16string(5000, kLineEmpty);
    many.m_bCountedLines = 1;
    EXPECT_EQ(BubbleDisplayLines(many).size(), kMaxBubbleLines);
}

TEST(BubbleLines, TextWaitingForLayoutShowsItsTypedLines) {
    CFrameRecord frame;
    // A format from UnlaidBubbleLines, even with the counted flag on, makes the display fall back
    // to splitting m_pText.
    frame.m_pFormat = UnlaidBubbleLines();
    frame.m_bCountedLines = 1;
    frame.m_pText = u"typed\ntext";
    EXPECT_EQ(Drawn(BubbleDisplayLines(frame)), (TLines{u"typed", u"text"}));
}

class BubbleLayoutTest : public CBubbleTest {};

// The bubble position here is (160,100). The block is as wide as its widest line, W, and one H
// tall per line, centred on that point; each line is then placed in the block by its alignment, so
// right-aligned lines end at 160 + W/2.
TEST_F(BubbleLayoutTest, TextBlockIsCentredOnTheBubblePosition) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Hello", u"wide world line"});
    const CBubbleLayout layout = LayoutBubble(*project, frame, ViewOf(*project));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_GT(layout.widths[1], layout.widths[0]);
    EXPECT_EQ(layout.W, layout.widths[1]);
    EXPECT_EQ(layout.rcText.left, 160 - layout.W / 2);
    EXPECT_EQ(layout.rcText.top, 100 - layout.H * 2 / 2);
    EXPECT_EQ(layout.rcText.bottom - layout.rcText.top, 2 * layout.H);
    EXPECT_GE(layout.H, layout.nLineHeight);
    // The shadow offset is a 24th of the M width plus 1, so it is never less than 1.
    EXPECT_EQ(layout.nShadowOffset, layout.Mw / 24 + 1);
    // Round bubbles grow by an M across and an eighth of it up and down.
    EXPECT_EQ(layout.rcBubble.left, layout.rcText.left - layout.Mw);
    EXPECT_EQ(layout.rcBubble.top, layout.rcText.top - layout.Mh / 8);
    // Lines align within the block.
    EXPECT_EQ(layout.LineX(0, kAlignLeft), layout.rcText.left);
    EXPECT_EQ(layout.LineX(0, kAlignRight), 160 + layout.W / 2 - layout.widths[0]);
    EXPECT_EQ(layout.LineX(0, kAlignCentre), 160 - layout.widths[0] / 2);
}

TEST_F(BubbleLayoutTest, PositionFollowsThePanOrigin) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Pan"});
    frame.m_nPanX = 40;
    frame.m_nPanY = 10;
    frame.m_nPointerX = 200;
    frame.m_nPointerY = 190;
    SBubbleView view = ViewOf(*project);
    view.nPanOriginX = 100;
    view.nPanOriginY = 30;
    const CBubbleLayout layout = LayoutBubble(*project, frame, view);
    // The centre moves by the frame's pan less the view's pan origin: 160+40-100 = 100 and
    // 100+10-30 = 80. The pointer tip shifts the same way: (200-60, 190-20) = (140,170).
    EXPECT_EQ(layout.cx, 160 + 40 - 100);
    EXPECT_EQ(layout.cy, 100 + 10 - 30);
    ASSERT_TRUE(layout.bPointer);
    EXPECT_EQ(layout.pointer[0], (SBubblePoint{140, 170}));
}

TEST_F(BubbleLayoutTest, FontHeightFollowsTheShownSize) {
    SBubbleView view{640, 400, 320, 200};
    // A shown size of 640 by 400 against 320 by 200 doubles both ways, so -16 becomes -32.
    EXPECT_EQ(ScaledFontHeight(-16, view), -32);
    view = {200, 150, 320, 200};  // 0.625 and 0.75: mean 0.6875
    // 17 times 0.6875 is 11.6875, and both signs come out at 11: the result is cut toward zero and
    // keeps its sign.
    EXPECT_EQ(ScaledFontHeight(-17, view), -11);
    EXPECT_EQ(ScaledFontHeight(17, view), 11);

    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Scale"});
    const CBubbleLayout full = LayoutBubble(*project, frame, ViewOf(*project));
    SBubbleView half = ViewOf(*project);
    half.nShownWidth /= 2;
    half.nShownHeight /= 2;
    // Halving the shown size narrows the block and halves the line height to within 2 pixels.
    const CBubbleLayout small = LayoutBubble(*project, frame, half);
    EXPECT_LT(small.W, full.W);
    EXPECT_NEAR(small.nLineHeight * 2, full.nLineHeight, 2);
}

TEST_F(BubbleLayoutTest, PositiveHeightIsTheCellHeight) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Cell"});
    // A positive 30 gives a line height of about 30, while -30 gives more than 31, so the negative
    // form sets only the character height and the line comes out taller.
    frame.m_pFont = TestFont("Arial", 30);
    const CBubbleLayout cell = LayoutBubble(*project, frame, ViewOf(*project));
    EXPECT_NEAR(cell.nLineHeight, 30, 1);
    frame.m_pFont = TestFont("Arial", -30);
    const CBubbleLayout character = LayoutBubble(*project, frame, ViewOf(*project));
    EXPECT_GT(character.nLineHeight, 31);
}

// The frames are 0, the first bubble; 1, a deleted bubble; 2, a plain frame; 3, this one. Targets
// count from 1: previous is 1, the first bubble, because the deleted one is skipped, and next is
// 5, the number after this fourth frame.
TEST_F(BubbleLayoutTest, NavigationRowAndTargets) {
    auto project = TestProject();
    AddBubbleFrame(*project, {u"first"});
    CFrameInfo& deleted = AddBubbleFrame(*project, {u"deleted"});
    deleted.m_bDeleted = 1;
    AddPlainFrame(*project);
    CFrameInfo& frame =
        AddBubbleFrame(*project, {u"A first line much longer than the last", u"short"});
    frame.m_bNavigation = 1;
    SBubbleView view = ViewOf(*project);

    CBubbleLayout layout = LayoutBubble(*project, frame, view);
    const SBubbleNavigation& nav = layout.navigation;
    ASSERT_TRUE(nav.bShown);
    EXPECT_TRUE(nav.bPrevious);
    EXPECT_EQ(nav.nPreviousTarget, 1);  // the deleted bubble is passed over
    EXPECT_EQ(nav.nNextTarget, 5);
    // Room beside the buttons: they share the last line.
    EXPECT_EQ(layout.rcText.bottom - layout.rcText.top, 2 * layout.H);
    EXPECT_EQ(nav.nRowY, layout.rcText.bottom - layout.H / 2);
    EXPECT_EQ(nav.rcNext.right, layout.rcText.right);
    // The next button ends at the block's right edge and is 7 u wide; the previous button starts
    // at the left edge.
    EXPECT_EQ(nav.rcNext.left, static_cast<int32_t>(layout.rcText.right - 7 * layout.u));
    EXPECT_EQ(nav.rcPrevious.left, layout.rcText.left);

    // A short last line leaves no room: the buttons get a row of their own.
    frame.m_pFormat = EncodeBubbleLines({u"Hi"});
    frame.m_bFrameGoto = 1;
    frame.m_nFrameGotoFrame = 2;
    layout = LayoutBubble(*project, frame, view);
    EXPECT_GE(layout.W, layout.pFont->Width(u"MMM"));
    EXPECT_EQ(layout.rcText.bottom - layout.rcText.top, 2 * layout.H);
    EXPECT_EQ(layout.navigation.nRowY, layout.rcText.bottom - layout.H / 2);
    // With a frame goto set, the next button targets m_nFrameGotoFrame, 2, instead of the frame
    // that follows.
    EXPECT_EQ(layout.navigation.nNextTarget, 2);

    // No buttons in a video export; no previous button without an earlier bubble.
    view.bVideoExport = true;
    EXPECT_FALSE(LayoutBubble(*project, frame, view).navigation.bShown);
    view.bVideoExport = false;
    // Dropping the first frame's format leaves no earlier bubble, since the deleted one does not
    // count.
    project->FirstFrame()->m_pFormat.reset();
    EXPECT_FALSE(LayoutBubble(*project, frame, view).navigation.bPrevious);
}

TEST_F(BubbleLayoutTest, TextTallerThanThePictureIsCutAtALine) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, TLines(200, u"line"));
    const CBubbleLayout layout = LayoutBubble(*project, frame, ViewOf(*project));
    ASSERT_GT(layout.H, 0);
    // Only as many whole lines as fit in kTestHeight are kept, nCutLines holds what is left of the
    // 200, and the block stays inside the picture.
    EXPECT_EQ(layout.lines.size(), static_cast<std::size_t>(kTestHeight / layout.H));
    EXPECT_EQ(layout.nCutLines, 200 - layout.lines.size());
    EXPECT_GE(layout.rcText.top, 0);
    EXPECT_LE(layout.rcText.bottom, kTestHeight);
}

TEST_F(BubbleLayoutTest, PlaquesHaveNoPointer) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Plaque"}, kBubblePlaque);
    frame.m_nPointerX = 10;
    frame.m_nPointerY = 10;
    const CBubbleLayout layout = LayoutBubble(*project, frame, ViewOf(*project));
    // A plaque ignores the pointer coordinates, and its bubble rect is exactly the text rect.
    EXPECT_FALSE(layout.bPointer);
    EXPECT_EQ(layout.rcBubble, layout.rcText);
}

TEST_F(BubbleLayoutTest, DamagedFontOrStyleStillLaysOut) {
    auto project = TestProject();
    CFrameInfo& frame = AddBubbleFrame(*project, {u"Odd"});
    frame.m_nBubbleStyle = 200;
    frame.m_pFont = TestFont("", 0);
    CBubbleLayout layout = LayoutBubble(*project, frame, ViewOf(*project));
    // Style 200 falls back to kBubbleRound, and an empty face at size 0 still lays out.
    EXPECT_EQ(layout.nStyle, kBubbleRound);
    frame.m_pFont = TestFont("No Such Face", -2000000000);
    // A height of -2000000000 still gives a layout, with at most one line.
    layout = LayoutBubble(*project, frame, ViewOf(*project));
    EXPECT_LE(layout.lines.size(), 1u);
}

}  // namespace
