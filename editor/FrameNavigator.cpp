/*
 * Keeps the editor's frame-navigation state: a most-recent-first history of edited frames,
 * numbered bookmarks, the last two different edited frames with a return point for jumping back
 * and forth, and the current frame's link targets. All are held as frame numbers, with -1 standing
 * for no frame, so every insert and removal must go through RenumberAfterInsert or
 * RenumberAfterRemove to keep them on the same frames. MenuEntries turns the history and links
 * into menu entries.
 */
#include "editor/FrameNavigator.h"

#include <algorithm>
#include <cstdio>

#include "project/model/FrameInfo.h"

std::string EditDescription(std::u16string_view bubbleText) {
    std::string out;
    // Cuts the text to kDescriptionLength characters; control characters such as a line break
    // become spaces.
    for (char16_t c : bubbleText.substr(0, CFrameNavigator::kDescriptionLength)) {
        // Characters outside the 8-bit range have no 8-bit form; they are shown as '?'.
        out.push_back(c < 32 ? ' ' : (c < 256 ? static_cast<char>(c) : '?'));
    }
    return out;
}

void CFrameNavigator::RecordEdit(int32_t nFrame, std::u16string_view bubbleText) {
    auto found = std::find_if(m_history.begin(), m_history.end(),
                              [nFrame](const SEditHistoryEntry& e) { return e.nFrame == nFrame; });
    // The entries before the one taken out (or all but the last) move down by one.
    auto end = found == m_history.end() ? m_history.end() - 1 : found;
    // Moves the frame to the front: recording 8 into [5,3,8,2] gives [8,5,3,2], and recording 9
    // gives [9,5,3,8], dropping the oldest.
    std::move_backward(m_history.begin(), end, end + 1);
    m_history[0] = {nFrame, EditDescription(bubbleText)};
    // The two slots alternate, so they hold the last two different frames: {4,-1} becomes {4,7}
    // when 7 is edited, stays so when 7 is edited again, and becomes {2,7} when 2 is.
    if (m_lastEdits[size_t(m_nNewerEdit)] != nFrame) {
        m_nNewerEdit = 1 - m_nNewerEdit;
        m_lastEdits[size_t(m_nNewerEdit)] = nFrame;
    }
}

template <typename TMap>
void CFrameNavigator::Renumber(TMap map) {
    auto renumber = [&map](int32_t& n) {
        // -1 stands for no frame and is never mapped.
        if (n != -1) {
            n = map(n);
        }
    };
    for (SEditHistoryEntry& entry : m_history) {
        renumber(entry.nFrame);
    }
    // Entries of frames that are gone leave no gap in the history.
    auto kept = std::stable_partition(m_history.begin(), m_history.end(),
                                      [](const SEditHistoryEntry& e) { return e.nFrame != -1; });
    std::fill(kept, m_history.end(), SEditHistoryEntry{});
    for (int32_t& n : m_links) {
        renumber(n);
    }
    for (SEditHistoryEntry& bookmark : m_bookmarks) {
        renumber(bookmark.nFrame);
        if (bookmark.nFrame == -1) {
            bookmark.description.clear();
        }
    }
    for (int32_t& n : m_lastEdits) {
        renumber(n);
    }
    if (m_lastEdits[size_t(m_nNewerEdit)] == -1) {
        m_nNewerEdit = 1 - m_nNewerEdit;
    }
    renumber(m_nReturnFrame);
}

void CFrameNavigator::RenumberAfterInsert(int32_t nInserted) {
    Renumber([nInserted](int32_t n) { return n >= nInserted ? n + 1 : n; });
}

void CFrameNavigator::RenumberAfterRemove(int32_t nRemoved) {
    // Removing frame 5 turns 5 into -1 and 8 into 7, while 3 stays.
    Renumber([nRemoved](int32_t n) { return n == nRemoved ? -1 : (n > nRemoved ? n - 1 : n); });
}

void CFrameNavigator::CollectLinkTargets(const CFrameRecord& frame) {
    m_links.fill(-1);
    size_t nCount = 0;
    auto add = [&](bool bOn, int32_t nTarget) {
        // Only switched-on targets above zero are kept, in the order below; the same frame may
        // appear twice, and MenuEntries drops the repeat.
        if (bOn && nTarget > 0) {
            m_links[nCount++] = nTarget;
        }
    };
    const bool bBubble = frame.HasTalkBubble();
    const bool bHotspot = frame.HasHotspot();
    add(bBubble && frame.m_bBubbleShowUntil, frame.m_nBubbleUntilFrame);
    add(bBubble && frame.m_bFrameGoto, frame.m_nFrameGotoFrame);
    add(bHotspot && frame.m_bHotspotShowUntil, frame.m_nHotspotUntilFrame);
    add(bHotspot && frame.m_bHotspotGoto, frame.m_nHotspotGotoFrame);
}

void CFrameNavigator::SetBookmark(int n, int32_t nFrame, std::u16string_view bubbleText) {
    if (n >= 1 && n <= kBookmarkCount) {
        m_bookmarks[size_t(n - 1)] = {nFrame, EditDescription(bubbleText)};
    }
}

SEditHistoryEntry CFrameNavigator::Bookmark(int n) const {
    return n >= 1 && n <= kBookmarkCount ? m_bookmarks[size_t(n - 1)] : SEditHistoryEntry{};
}

std::optional<int32_t> CFrameNavigator::LastEditLocation(int32_t nCurrent) {
    const int32_t nNewer = m_lastEdits[size_t(m_nNewerEdit)];
    const int32_t nOlder = m_lastEdits[size_t(1 - m_nNewerEdit)];
    if (nNewer == -1) {
        return std::nullopt;
    }
    int32_t nTarget = nNewer;
    if (nCurrent == nNewer) {
        // On the newest edit, the jump goes back to where the last jump started, or else to the
        // older edit: with edits 7 (newer) and 2, a call from 10 goes to 7, the next from 7 back
        // to 10, and so on.
        nTarget = m_nReturnFrame != -1 && m_nReturnFrame != nCurrent ? m_nReturnFrame : nOlder;
        if (nTarget == -1) {
            return std::nullopt;
        }
    }
    m_nReturnFrame = nCurrent;
    return nTarget;
}

std::vector<SScrollBarMenuEntry> CFrameNavigator::MenuEntries(int32_t nCurrent,
                                                              int32_t nFrames) const {
    auto listed = [&](int32_t n) { return n >= 1 && n <= nFrames && n != nCurrent; };
    auto isLink = [this](int32_t n) {
        return std::find(m_links.begin(), m_links.end(), n) != m_links.end();
    };
    std::vector<SScrollBarMenuEntry> entries;
    char text[64];
    for (const SEditHistoryEntry& entry : m_history) {
        // A frame that is also a link target is listed once, among the links, marked true.
        if (listed(entry.nFrame) && !isLink(entry.nFrame)) {
            // A description too long for the 64-byte buffer is cut off by snprintf.
            std::snprintf(text, sizeof text, "Frame &%d   %s", entry.nFrame,
                          entry.description.c_str());
            entries.push_back({entry.nFrame, text, false});
        }
    }
    for (size_t i = 0; i < m_links.size(); ++i) {
        const int32_t n = m_links[i];
        if (listed(n) &&
            std::find(m_links.begin(), m_links.begin() + i, n) == m_links.begin() + i) {
            std::snprintf(text, sizeof text, "Frame &%d   ", n);
            entries.push_back({n, text, true});
        }
    }
    return entries;
}

bool IsEditedFrame(const CFrameRecord& frame) {
    return frame.HasTalkBubble() || frame.HasHotspot() || frame.HasChapter() ||
           frame.m_pPicture.has_value() || frame.HasSound() || frame.m_nFrameEffect != 0 ||
           frame.m_bZoom != 0 || frame.m_bCustomDuration != 0 || frame.m_bClickEdited != 0 ||
           frame.m_bMouseHidden != 0 || frame.m_bDeleted != 0;
}

bool HasClickEffect(const CFrameRecord& frame) {
    return frame.m_bClickDown != 0 || frame.m_bClickUp != 0;
}

std::string FramePositionText(int32_t nFrame, int32_t nStartHundredths) {
    // 372345 hundredths gives 1 h, 2 min, 3 s and 45, shown as "1 hr  :  2 min  :  3.45 sec";
    // below 6000 only seconds are shown, below 360000 minutes and seconds, and %2.2d pads 5
    // hundredths as 05.
    const int32_t t = std::max(nStartHundredths, 0);
    const int32_t nHours = t / 360000;
    const int32_t nMinutes = t / 6000 % 60;
    const int32_t nSeconds = t / 100 % 60;
    const int32_t nHundredths = t % 100;
    char text[96];
    if (t < 6000) {
        std::snprintf(text, sizeof text, "Frame # %d   %d.%2.2d sec", nFrame, nSeconds,
                      nHundredths);
    } else if (t < 360000) {
        std::snprintf(text, sizeof text, "Frame # %d   %d min  :  %d.%2.2d sec", nFrame, nMinutes,
                      nSeconds, nHundredths);
    } else {
        std::snprintf(text, sizeof text, "Frame # %d   %d hr  :  %d min  :  %d.%2.2d sec", nFrame,
                      nHours, nMinutes, nSeconds, nHundredths);
    }
    return text;
}
