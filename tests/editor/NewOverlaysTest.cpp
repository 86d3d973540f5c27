// Where a hotspot and a talk bubble that the user switches on first lie: the hotspot on the
// frame's recorded click, the bubble wrapped and placed inside the picture.
#include <gtest/gtest.h>

#include "editor/NewOverlays.h"
#include "editor/bubble/BubbleGui.h"
#include "editor/bubble/BubbleLayout.h"
#include "project/model/BubbleStyle.h"
#include "project/model/DemoProject.h"
#include "project/model/TalkBubble.h"

namespace {

class NewOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_project.m_nWidth = 640;
        m_project.m_nHeight = 400;
        m_project.AppendCapturedFrame();
    }
    CFrameInfo& Frame() { return *m_project.FirstFrame(); }

    CDemoProject m_project;
};

TEST_F(NewOverlaysTest, AHotspotIsCentredOnTheRecordedClick) {
    m_project.m_CursorImages.m_bPresent = true;
    const struct {
        const char* what;
        int32_t cursorX, cursorY;
        bool down, up;
        SRect expected;
    } cases[] = {
        {"press", 300, 200, true, false, {270, 180, 330, 220}},
        {"release", 100, 80, false, true, {70, 60, 130, 100}},
        // Near the edge the hotspot keeps its size and stays in the picture.
        {"edge", 630, 5, true, true, {580, 0, 640, 40}},
        // No click: the hotspot stays at its default place.
        {"no click", 300, 200, false, false, {10, 10, 70, 50}},
        {"unknown cursor", kCursorUnknown, kCursorUnknown, true, false, {10, 10, 70, 50}},
    };
    for (const auto& c : cases) {
        CFrameInfo& f = Frame();
        f.m_rcHotspot = {10, 10, 70, 50};
        f.m_nCursorX = c.cursorX;
        f.m_nCursorY = c.cursorY;
        f.m_bClickDown = c.down ? 1 : 0;
        f.m_bClickUp = c.up ? 1 : 0;
        CentreHotspotOnClick(f, m_project);
        EXPECT_EQ(f.m_rcHotspot, c.expected) << c.what;
    }
    // A click the user took off the frame is still where the recording clicked.
    CFrameInfo& f = Frame();
    f.m_rcHotspot = {10, 10, 70, 50};
    f.m_nCursorX = 300;
    f.m_nCursorY = 200;
    f.m_bClickDown = 0;
    f.m_bClickEdited = 1;
    f.m_bRecClickDown = 1;
    CentreHotspotOnClick(f, m_project);
    EXPECT_EQ(f.m_rcHotspot, (SRect{270, 180, 330, 220}));
}

// A long first text, wrapped, makes a bubble inside the picture and no wider than the wrap
// width, wherever the frame's bubble was to go.
TEST_F(NewOverlaysTest, ANewBubbleIsWrappedAndPlacedInsideThePicture) {
    ASSERT_TRUE(EnsureBubbleGui());
    const std::u16string text =
        u"Click the Save button in the toolbar to keep the changes you made to the document so "
        u"far, then close the window";
    const struct {
        const char* what;
        int32_t x, y;
    } cases[] = {
        {"default place", 640 / 5, 400 / 5}, {"bottom right", 630, 395}, {"top left", 0, 0}};
    for (const auto& c : cases) {
        CFrameInfo& f = Frame();
        f.m_nBubbleX = c.x;
        f.m_nBubbleY = c.y;
        f.m_pFormat.reset();
        f.m_pText = text;
        ApplyFirstText(f, m_project);
        const std::vector<std::u16string> lines =
            WrapBubbleLines({text}, f, m_project, BubbleWrapWidth(m_project));
        EXPECT_GT(lines.size(), 1u) << c.what;
        f.m_pFormat = EncodeBubbleLines(lines);
        f.m_bCountedLines = 1;
        KeepBubbleInside(f, m_project);
        SBubbleView view{640, 400, 640, 400};
        const CBubbleLayout layout = LayoutBubble(m_project, f, view);
        const SRect& rc = layout.rcBubble;
        EXPECT_GE(rc.left, 0) << c.what;
        EXPECT_GE(rc.top, 0) << c.what;
        EXPECT_LE(rc.right, 640) << c.what;
        EXPECT_LE(rc.bottom, 400) << c.what;
        EXPECT_LE(layout.rcText.right - layout.rcText.left, BubbleWrapWidth(m_project)) << c.what;
        // Every word is still there, in order.
        std::u16string joined;
        for (const std::u16string& line : lines) {
            joined += (joined.empty() ? u"" : u" ") + line;
        }
        EXPECT_TRUE(joined == text) << c.what;
    }
}

}  // namespace
