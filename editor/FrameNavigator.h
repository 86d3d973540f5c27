// The frame scroll bar's memory of where the user worked: the edit history, most recent first,
// with a short description of each edited frame's talk bubble; the link targets of the shown
// frame; nine bookmarks; and the last two edit locations that "Last edit location" swaps
// between. Frame numbers are 1-based positions in the frame list, deleted frames included; -1 is
// an empty entry. Every stored number follows frames inserted into or removed from the list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CFrameRecord;

struct SEditHistoryEntry {
    int32_t nFrame = -1;
    std::string description;
    friend bool operator==(const SEditHistoryEntry&, const SEditHistoryEntry&) = default;
};

// One entry of the scroll bar's pop-up menu: a frame to go to and the entry's text.
struct SScrollBarMenuEntry {
    int32_t nFrame = -1;
    std::string text;
    bool bLinkTarget = false;
    friend bool operator==(const SScrollBarMenuEntry&, const SScrollBarMenuEntry&) = default;
};

class CFrameNavigator {
public:
    static constexpr std::size_t kHistorySize = 8;
    static constexpr std::size_t kLinkTargetCount = 4;
    static constexpr int kBookmarkCount = 9;
    static constexpr std::size_t kDescriptionLength = 30;

    // An edit of frame nFrame: it moves to the front; an entry already naming it is taken out,
    // otherwise the oldest entry falls off. It also becomes the newer of the two last edit
    // locations.
    void RecordEdit(int32_t nFrame, std::u16string_view bubbleText);
    // A frame was inserted at the 1-based position nInserted: entries naming it or a later
    // position move up by one.
    void RenumberAfterInsert(int32_t nInserted);
    // The frame at the 1-based position nRemoved left the list: entries naming it go, later
    // ones move down by one.
    void RenumberAfterRemove(int32_t nRemoved);

    // The frames that `frame` links to, in this order: its bubble's "Show until" frame, its
    // bubble's go-to frame, its hotspot's "Show until" frame, its hotspot's go-to frame.
    void CollectLinkTargets(const CFrameRecord& frame);

    // Bookmark n (1 to 9) names nFrame with its bubble text's description.
    void SetBookmark(int n, int32_t nFrame, std::u16string_view bubbleText);
    // Bookmark n (1 to 9); nFrame is -1 while it is unassigned or out of range.
    SEditHistoryEntry Bookmark(int n) const;

    // "Last edit location" pressed on frame nCurrent: the frame to go to, or nothing (a beep)
    // when no edit was recorded. Going to the newer location and pressing again goes back to
    // the frame the first press came from, or else to the older location.
    std::optional<int32_t> LastEditLocation(int32_t nCurrent);

    // The scroll bar's pop-up menu for frame nCurrent of nFrames: the history entries as
    // "Frame &%d   %s", then the link targets as "Frame &%d   ". The current frame, frames
    // past the last one, history entries that are also link targets and repeated link targets
    // are left out.
    std::vector<SScrollBarMenuEntry> MenuEntries(int32_t nCurrent, int32_t nFrames) const;

    const std::array<SEditHistoryEntry, kHistorySize>& History() const { return m_history; }
    const std::array<int32_t, kLinkTargetCount>& LinkTargets() const { return m_links; }

private:
    // Applies `map` (old number to new number, -1 when the frame is gone) to every stored
    // number.
    template <typename TMap>
    void Renumber(TMap map);

    std::array<SEditHistoryEntry, kHistorySize> m_history{};
    std::array<int32_t, kLinkTargetCount> m_links{-1, -1, -1, -1};
    std::array<SEditHistoryEntry, kBookmarkCount> m_bookmarks{};
    // The last two edit locations, the index of the newer one, and the frame the last "Last
    // edit location" came from.
    std::array<int32_t, 2> m_lastEdits{-1, -1};
    int m_nNewerEdit = 0;
    int32_t m_nReturnFrame = -1;
};

// The description of an edit: the first 30 characters of the bubble text as 8-bit text, every
// control character shown as a space.
std::string EditDescription(std::u16string_view bubbleText);

// A frame the user changed: it carries an overlay, a chapter, an edited picture, a sound, an
// effect, a zoom region, its own duration or edited clicks. "Next edit" stops at these.
bool IsEditedFrame(const CFrameRecord& frame);
// A frame with a mouse click effect. "Next mouse click" stops at these.
bool HasClickEffect(const CFrameRecord& frame);

// The frame position display: the 1-based frame number and the frame's start time in the
// movie, in hundredths of a second.
std::string FramePositionText(int32_t nFrame, int32_t nStartHundredths);
