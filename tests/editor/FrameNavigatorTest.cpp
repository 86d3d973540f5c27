// The edit history's order and renumbering, its descriptions, the link targets, bookmarks and last
// edit locations with the scroll bar's menu, and the frame position display.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/FrameNavigator.h"
#include "project/model/FrameInfo.h"

namespace {

// Entries whose frame is -1 are left out, so the result lists only frames that were recorded, most
// recent first.
std::vector<int32_t> Frames(const CFrameNavigator& navigator) {
    std::vector<int32_t> frames;
    for (const SEditHistoryEntry& entry : navigator.History()) {
        if (entry.nFrame != -1) {
            frames.push_back(entry.nFrame);
        }
    }
    return frames;
}

struct SHistoryCase {
    const char* name;
    std::vector<int32_t> edits;
    std::vector<int32_t> expected;  // most recent first
};

// The history holds at most eight frames. A frame edited again moves to the front instead of being
// added twice, so in a full list a repeat drops nothing.
TEST(FrameNavigator, EditHistoryKeepsEachFrameOnceMostRecentFirst) {
    const SHistoryCase cases[] = {
        {"repeated frame moves to the front", {5, 7, 5}, {5, 7}},
        {"same frame twice is one entry", {3, 3}, {3}},
        {"oldest falls off past eight", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2}},
        {"a repeat in a full list drops nothing",
         {1, 2, 3, 4, 5, 6, 7, 8, 1},
         {1, 8, 7, 6, 5, 4, 3, 2}},
        {"the last entry repeated", {1, 2, 3, 4, 5, 6, 7, 8, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const SHistoryCase& c : cases) {
        CFrameNavigator navigator;
        for (int32_t n : c.edits) {
            navigator.RecordEdit(n, u"");
        }
        EXPECT_EQ(Frames(navigator), c.expected) << c.name;
    }
}

// Inserting at 4 raises every stored frame at or after 4 by one (9→10, 4→5), while 3 and 2 keep
// their numbers.
TEST(FrameNavigator, InsertingAFrameRenumbersLaterEntriesOnly) {
    CFrameNavigator navigator;
    for (int32_t n : {9, 4, 3, 2}) {
        navigator.RecordEdit(n, u"");
    }
    // A duplicate of frame 3 lands at position 4.
    navigator.RenumberAfterInsert(4);
    EXPECT_EQ(Frames(navigator), (std::vector<int32_t>{2, 3, 5, 10}));
}

// Every kind of stored number follows an inserted and a removed frame; a removed frame's entries
// go, leaving no gap in the history.
TEST(FrameNavigator, EveryStoredNumberFollowsInsertedAndRemovedFrames) {
    // This frame's bubble lasts until frame 6 and its hotspot goes to frame 3, so the link targets
    // start as {6, 3}. History is {6, 4, 2}, with bookmarks on 2 and 5. Removing 3 turns the link
    // to 3 into -1 and moves 6 to 5. Removing 5 clears bookmark 2 and its description.
    CFrameRecord linking;
    linking.m_pFormat = u"x";
    linking.m_bBubbleShowUntil = 1;
    linking.m_nBubbleUntilFrame = 6;
    linking.m_bHotspot = 1;
    linking.m_bHotspotGoto = 1;
    linking.m_nHotspotGotoFrame = 3;
    const struct {
        const char* name;
        bool bInsert;
        int32_t nAt;
        std::vector<int32_t> history;
        std::vector<int32_t> links;
        int32_t nBookmark1;
        int32_t nBookmark2;
        int32_t nLastEdit;
    } cases[] = {
        {"insert at 4", true, 4, {7, 5, 2}, {7, 3}, 2, 6, 7},
        {"insert at 1", true, 1, {7, 5, 3}, {7, 4}, 3, 6, 7},
        {"remove 3", false, 3, {5, 3, 2}, {5, -1}, 2, 4, 5},
        {"remove 4", false, 4, {5, 2}, {5, 3}, 2, 4, 5},
        {"remove 5", false, 5, {5, 4, 2}, {5, 3}, 2, -1, 5},
        {"remove 6: the older edit is the last", false, 6, {4, 2}, {-1, 3}, 2, 5, 4},
        {"remove 9", false, 9, {6, 4, 2}, {6, 3}, 2, 5, 6},
    };
    for (const auto& c : cases) {
        CFrameNavigator navigator;
        for (int32_t n : {2, 4, 6}) {
            navigator.RecordEdit(n, u"");
        }
        navigator.CollectLinkTargets(linking);
        navigator.SetBookmark(1, 2, u"two");
        navigator.SetBookmark(2, 5, u"five");
        if (c.bInsert) {
            navigator.RenumberAfterInsert(c.nAt);
        } else {
            navigator.RenumberAfterRemove(c.nAt);
        }
        EXPECT_EQ(Frames(navigator), c.history) << c.name;
        EXPECT_EQ(navigator.LinkTargets()[0], c.links[0]) << c.name;
        EXPECT_EQ(navigator.LinkTargets()[1], c.links[1]) << c.name;
        EXPECT_EQ(navigator.Bookmark(1).nFrame, c.nBookmark1) << c.name;
        EXPECT_EQ(navigator.Bookmark(2).nFrame, c.nBookmark2) << c.name;
        EXPECT_EQ(navigator.Bookmark(2).description, c.nBookmark2 == -1 ? "" : "five") << c.name;
        // Pressing from frame 1 gives the newest edit. After frame 6 is removed, the newest left
        // is the older edit, 4.
        EXPECT_EQ(navigator.LastEditLocation(1), c.nLastEdit) << c.name;
    }
}

// Targets are taken in this order: the bubble's "show until" frame, the frame's go-to, the
// hotspot's "show until", and the hotspot's go-to. A switched-off action or a go-to frame of 0
// adds none, and unused slots stay -1. In "hotspot only", the frame's go-to is also dropped once
// the bubble is gone.
TEST(FrameNavigator, LinkTargetsAreCollectedInOrderFromSwitchedOnActions) {
    CFrameRecord all;
    all.m_pFormat = u"bubble";
    all.m_bHotspot = 1;
    all.m_bBubbleShowUntil = 1;
    all.m_nBubbleUntilFrame = 9;
    all.m_bFrameGoto = 1;
    all.m_nFrameGotoFrame = 2;
    all.m_bHotspotShowUntil = 1;
    all.m_nHotspotUntilFrame = 7;
    all.m_bHotspotGoto = 1;
    all.m_nHotspotGotoFrame = 4;
    CFrameRecord switchedOff = all;
    switchedOff.m_bFrameGoto = 0;
    switchedOff.m_bHotspotShowUntil = 0;
    CFrameRecord zeroGoTo = all;
    zeroGoTo.m_nFrameGotoFrame = 0;
    CFrameRecord noOverlays = all;
    noOverlays.m_pFormat.reset();
    noOverlays.m_bHotspot = 0;
    CFrameRecord hotspotOnly = all;
    hotspotOnly.m_pFormat.reset();
    const struct {
        const char* name;
        const CFrameRecord& frame;
        std::array<int32_t, 4> expected;
    } cases[] = {
        {"all four", all, {9, 2, 7, 4}},
        {"switched off", switchedOff, {9, 4, -1, -1}},
        {"go-to frame 0", zeroGoTo, {9, 7, 4, -1}},
        {"no overlays", noOverlays, {-1, -1, -1, -1}},
        {"hotspot only", hotspotOnly, {7, 4, -1, -1}},
    };
    for (const auto& c : cases) {
        CFrameNavigator navigator;
        // Collecting `all` first shows that the second call replaces the earlier targets rather
        // than adding to them.
        navigator.CollectLinkTargets(all);
        navigator.CollectLinkTargets(c.frame);
        EXPECT_EQ(navigator.LinkTargets(), c.expected) << c.name;
    }
}

// History, newest first, is 5, 3, 7, 12, 4. Frame 5 is the one shown and 12 lies past frame 10, so
// both are left out. Frame 7 appears only among the link targets {2, 7, 7}, once. The last field
// marks link-target entries.
TEST(FrameNavigator, MenuListsHistoryThenLinkTargetsWithoutRepeats) {
    CFrameNavigator navigator;
    navigator.RecordEdit(4, u"four");
    navigator.RecordEdit(12, u"past the end");
    navigator.RecordEdit(7, u"");
    navigator.RecordEdit(3, u"three");
    navigator.RecordEdit(5, u"five");
    CFrameRecord linking;
    linking.m_bHotspot = 1;
    linking.m_bHotspotShowUntil = 1;
    linking.m_nHotspotUntilFrame = 7;
    linking.m_bHotspotGoto = 1;
    linking.m_nHotspotGotoFrame = 7;
    linking.m_pFormat = u"x";
    linking.m_bFrameGoto = 1;
    linking.m_nFrameGotoFrame = 2;
    navigator.CollectLinkTargets(linking);
    // Shown: frame 5 of 10. Frame 7 is a link target, frame 12 is past the last frame.
    const std::vector<SScrollBarMenuEntry> expected = {
        {3, "Frame &3   three", false},
        {4, "Frame &4   four", false},
        {2, "Frame &2   ", true},
        {7, "Frame &7   ", true},
    };
    EXPECT_EQ(navigator.MenuEntries(5, 10), expected);
    // A navigator with nothing recorded gives an empty menu.
    EXPECT_TRUE(CFrameNavigator().MenuEntries(1, 10).empty());
}

// Setting slot 3 again replaces its frame and description; slots 0 and 10 are ignored, and an
// unset slot reports frame -1.
TEST(FrameNavigator, BookmarksHoldFrameAndDescription) {
    CFrameNavigator navigator;
    EXPECT_EQ(navigator.Bookmark(3).nFrame, -1);
    navigator.SetBookmark(3, 8, u"line one\nline two that goes on past thirty");
    navigator.SetBookmark(3, 6, u"second\tthought");
    navigator.SetBookmark(9, 1, u"");
    navigator.SetBookmark(10, 2, u"ignored");
    navigator.SetBookmark(0, 2, u"ignored");
    EXPECT_EQ(navigator.Bookmark(3), (SEditHistoryEntry{6, "second thought"}));
    EXPECT_EQ(navigator.Bookmark(9), (SEditHistoryEntry{1, ""}));
    EXPECT_EQ(navigator.Bookmark(10).nFrame, -1);
    EXPECT_EQ(navigator.Bookmark(1).nFrame, -1);
}

// Each step: the frame shown when "Last edit location" is pressed, and where it goes (-1: a beep).
TEST(FrameNavigator, LastEditLocationSwapsBetweenTheTwoLatestEdits) {
    const struct {
        const char* name;
        std::vector<int32_t> edits;
        std::vector<std::pair<int32_t, int32_t>> presses;
    } cases[] = {
        {"nothing edited", {}, {{1, -1}, {4, -1}}},
        {"one edit: there and back", {6}, {{2, 6}, {6, 2}, {2, 6}}},
        {"one edit, pressed on it", {6}, {{6, -1}}},
        {"two edits: newer, then back", {3, 8}, {{1, 8}, {8, 1}, {1, 8}}},
        {"two edits, pressed on the newer", {3, 8}, {{8, 3}, {3, 8}, {8, 3}}},
        {"the older edit again is newer", {3, 8, 3}, {{5, 3}, {3, 5}}},
        {"only the latest two count", {2, 4, 9}, {{9, 4}, {4, 9}}},
    };
    for (const auto& c : cases) {
        CFrameNavigator navigator;
        for (int32_t n : c.edits) {
            navigator.RecordEdit(n, u"");
        }
        int nStep = 0;
        for (auto [nCurrent, nExpected] : c.presses) {
            // value_or(-1) turns "no target" into the table's -1.
            const std::optional<int32_t> target = navigator.LastEditLocation(nCurrent);
            EXPECT_EQ(target.value_or(-1), nExpected) << c.name << ", press " << nStep++;
        }
    }
}

// Any one of these fields alone makes a frame count as edited; either click flag alone counts as a
// click effect.
TEST(FrameNavigator, EditedFramesAndClickFrames) {
    CFrameRecord plain;
    EXPECT_FALSE(IsEditedFrame(plain));
    EXPECT_FALSE(HasClickEffect(plain));
    const std::function<void(CFrameRecord&)> edits[] = {
        [](CFrameRecord& r) { r.m_pFormat = u"x"; },
        [](CFrameRecord& r) { r.m_bHotspot = 1; },
        [](CFrameRecord& r) { r.m_pChapter = u"c"; },
        [](CFrameRecord& r) { r.m_pPicture = std::vector<uint8_t>{0}; },
        [](CFrameRecord& r) { r.m_pszSound = "a.wav"; },
        [](CFrameRecord& r) { r.m_nFrameEffect = kEffectFadeIn; },
        [](CFrameRecord& r) { r.m_bZoom = 1; },
        [](CFrameRecord& r) { r.m_bCustomDuration = 1; },
        [](CFrameRecord& r) { r.m_bDeleted = 1; },
    };
    int n = 0;
    for (const auto& edit : edits) {
        CFrameRecord r;
        edit(r);
        EXPECT_TRUE(IsEditedFrame(r)) << n++;
    }
    CFrameRecord down;
    down.m_bClickDown = 1;
    CFrameRecord up;
    up.m_bClickUp = 1;
    EXPECT_TRUE(HasClickEffect(down));
    EXPECT_TRUE(HasClickEffect(up));
}

// Descriptions keep the first 30 characters, and each control character becomes a space, so "\r\n"
// gives two. History()[0] is the most recent entry, frame 3.
TEST(FrameNavigator, DescriptionIsThirtyCharactersWithControlsAsSpaces) {
    CFrameNavigator navigator;
    navigator.RecordEdit(1, u"0123456789012345678901234567890123456789");
    navigator.RecordEdit(2, u"one\r\ntwo");
    navigator.RecordEdit(3, u"");
    EXPECT_EQ(navigator.History()[2].description, "012345678901234567890123456789");
    EXPECT_EQ(navigator.History()[1].description, "one  two");
    EXPECT_EQ(navigator.History()[0].description, "");
    // A character that 8-bit text cannot hold does not end or shorten the description.
    EXPECT_EQ(EditDescription(u"a\u20ACb"), "a?b");
}

// The time is in hundredths of a second: 5999 is 59.99 sec, and 366105 = 360000 + 6000 + 105 is 1
// hr, 1 min and 1.05 sec. Minutes appear from 6000 on, and hours from 360000, where "0 min" is
// then shown.
TEST(FrameNavigator, PositionTextTakesTheFormOfItsLength) {
    const struct {
        int32_t nFrame;
        int32_t nTime;
        const char* expected;
    } cases[] = {
        {1, 0, "Frame # 1   0.00 sec"},
        {7, 5999, "Frame # 7   59.99 sec"},
        {8, 6000, "Frame # 8   1 min  :  0.00 sec"},
        {9, 359999, "Frame # 9   59 min  :  59.99 sec"},
        {10, 360000, "Frame # 10   1 hr  :  0 min  :  0.00 sec"},
        {11, 366105, "Frame # 11   1 hr  :  1 min  :  1.05 sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FramePositionText(c.nFrame, c.nTime), c.expected) << c.nTime;
    }
}

}  // namespace
