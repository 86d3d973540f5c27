/*
 * Keeps a project's frames in a doubly linked list of heap nodes that the project owns, together
 * with a cached current frame and its 0-based index, which every insert, removal and clear keeps
 * in step. Frames come in as unique_ptr and are released into the list by InsertAfter through
 * Link. They leave again as unique_ptr from RemoveFrame, and ClearFrames deletes whatever is left.
 * AppendCapturedFrame builds a recorded frame from the project defaults and a capture context.
 * CountColor fills a 15-bit colour histogram.
 */
#include "project/model/DemoProject.h"

#include <limits>
#include <utility>

#include "project/model/FrameTiming.h"

// HistogramIndex yields values up to 32767, so kColorHistogramSize must be at least 32768 for
// CountColor's indexing.
CDemoProject::CDemoProject() : m_ColorHistogram(kColorHistogramSize, 0) {}

CDemoProject::~CDemoProject() {
    // The list holds raw nodes, so the destructor has to delete them, and ClearFrames does that.
    ClearFrames();
}

CFrameInfo* CDemoProject::FrameAt(uint32_t nIndex) const {
    // Any out-of-range index gives nullptr, and on an empty list every index is out of range.
    if (nIndex >= m_nFrames) {
        return nullptr;
    }
    // Walk from whichever end is nearer.
    if (nIndex < m_nFrames / 2) {
        CFrameInfo* pFrame = m_pFirstFrame;
        for (uint32_t i = 0; i < nIndex; ++i) {
            pFrame = pFrame->m_pNext;
        }
        return pFrame;
    }
    // Example: with 10 frames, index 7 fails 7 < 5, so the walk starts at the last frame and steps
    // back twice (9, 8, 7).
    CFrameInfo* pFrame = m_pLastFrame;
    for (uint32_t i = m_nFrames - 1; i > nIndex; --i) {
        pFrame = pFrame->m_pPrev;
    }
    return pFrame;
}

// Linear search by address that returns -1 for a frame not in this list; int64_t holds every
// uint32_t index as well as -1.
int64_t CDemoProject::IndexOf(const CFrameInfo* pFrame) const {
    int64_t nIndex = 0;
    for (const CFrameInfo* p = m_pFirstFrame; p != nullptr; p = p->m_pNext, ++nIndex) {
        if (p == pFrame) {
            return nIndex;
        }
    }
    return -1;
}

// Splices pFrame in after pAfter, or at the head when pAfter is null, and fixes the neighbours and
// the first and last pointers. It leaves the current-frame state alone, so callers must adjust
// that themselves.
void CDemoProject::Link(CFrameInfo* pAfter, CFrameInfo* pFrame) {
    pFrame->m_pPrev = pAfter;
    pFrame->m_pNext = pAfter != nullptr ? pAfter->m_pNext : m_pFirstFrame;
    if (pFrame->m_pNext != nullptr) {
        pFrame->m_pNext->m_pPrev = pFrame;
    } else {
        m_pLastFrame = pFrame;
    }
    if (pAfter != nullptr) {
        pAfter->m_pNext = pFrame;
    } else {
        m_pFirstFrame = pFrame;
    }
    ++m_nFrames;
}

CFrameInfo& CDemoProject::AppendFrame(std::unique_ptr<CFrameInfo> pFrame) {
    // On an empty list m_pLastFrame is null, so this inserts at the head, which is the only
    // position there is.
    return InsertAfter(m_pLastFrame, std::move(pFrame));
}

CFrameInfo& CDemoProject::InsertAfter(CFrameInfo* pAfter, std::unique_ptr<CFrameInfo> pFrame) {
    // From here the list owns the node, until RemoveFrame hands it back or ClearFrames deletes it.
    CFrameInfo* pNew = pFrame.release();
    // Appending, the common case while recording, never moves the current frame.
    const bool bBeforeCurrent = m_pCurrentFrame != nullptr && pAfter != m_pLastFrame &&
                                pAfter != m_pCurrentFrame &&
                                (pAfter == nullptr || IndexOf(pAfter) < m_nCurrentFrame);
    // bBeforeCurrent is computed before Link because it compares against the old index. Example:
    // with current index 3, inserting after index 1 puts the new frame at 2 and moves current to
    // 4. Inserting after the current frame shifts nothing.
    Link(pAfter, pNew);
    // When there is no current frame, the head becomes current at index 0.
    if (m_pCurrentFrame == nullptr) {
        m_pCurrentFrame = m_pFirstFrame;
        m_nCurrentFrame = 0;
    } else if (bBeforeCurrent) {
        ++m_nCurrentFrame;
    }
    return *pNew;
}

CFrameInfo& CDemoProject::InsertAt(uint32_t nIndex, std::unique_ptr<CFrameInfo> pFrame) {
    // An index at or past the end appends and 0 inserts at the head. Any other index inserts after
    // the frame now at nIndex-1, so the new frame lands at nIndex.
    if (nIndex >= m_nFrames) {
        return AppendFrame(std::move(pFrame));
    }
    return InsertAfter(nIndex == 0 ? nullptr : FrameAt(nIndex - 1), std::move(pFrame));
}

std::unique_ptr<CFrameInfo> CDemoProject::RemoveFrame(CFrameInfo* pFrame) {
    const int64_t nIndex = IndexOf(pFrame);
    // A frame that is not in this list gives nullptr and changes nothing.
    if (nIndex < 0) {
        return nullptr;
    }
    // Other frames synced to the removed one lose their owner, so no sync owner points outside the
    // list.
    for (CFrameInfo* p = m_pFirstFrame; p != nullptr; p = p->m_pNext) {
        if (p->m_pSyncOwner == pFrame && p != pFrame) {
            p->m_pSyncOwner = nullptr;
        }
    }
    if (pFrame->m_pPrev != nullptr) {
        pFrame->m_pPrev->m_pNext = pFrame->m_pNext;
    } else {
        m_pFirstFrame = pFrame->m_pNext;
    }
    if (pFrame->m_pNext != nullptr) {
        pFrame->m_pNext->m_pPrev = pFrame->m_pPrev;
    } else {
        m_pLastFrame = pFrame->m_pPrev;
    }
    --m_nFrames;
    // The next frame takes over the same index. At the tail, the previous frame becomes current at
    // the new last index. Removing the only frame leaves no current frame and index 0.
    if (pFrame == m_pCurrentFrame) {
        if (pFrame->m_pNext != nullptr) {
            m_pCurrentFrame = pFrame->m_pNext;
        } else {
            m_pCurrentFrame = pFrame->m_pPrev;
            m_nCurrentFrame = m_pCurrentFrame != nullptr ? m_nFrames - 1 : 0;
        }
    } else if (nIndex < m_nCurrentFrame) {
        --m_nCurrentFrame;
    }
    // The frame goes back with no links into the list and no self sync owner.
    pFrame->m_pPrev = nullptr;
    pFrame->m_pNext = nullptr;
    if (pFrame->m_pSyncOwner == pFrame) {
        pFrame->m_pSyncOwner = nullptr;
    }
    return std::unique_ptr<CFrameInfo>(pFrame);
}

void CDemoProject::ClearFrames() {
    CFrameInfo* pFrame = m_pFirstFrame;
    while (pFrame != nullptr) {
        // pNext is saved first because the node's links are gone after delete.
        CFrameInfo* pNext = pFrame->m_pNext;
        delete pFrame;
        pFrame = pNext;
    }
    m_pFirstFrame = nullptr;
    m_pLastFrame = nullptr;
    m_pCurrentFrame = nullptr;
    m_nCurrentFrame = 0;
    m_nFrames = 0;
}

bool CDemoProject::SetCurrentFrame(uint32_t nIndex) {
    // A walk frame by frame moves to a neighbour of the current frame: no walk along the list.
    CFrameInfo* pFrame = nullptr;
    if (m_pCurrentFrame != nullptr && nIndex == m_nCurrentFrame) {
        pFrame = m_pCurrentFrame;
    } else if (m_pCurrentFrame != nullptr && nIndex == m_nCurrentFrame + 1) {
        pFrame = m_pCurrentFrame->m_pNext;
    } else if (m_pCurrentFrame != nullptr && nIndex + 1 == m_nCurrentFrame) {
        pFrame = m_pCurrentFrame->m_pPrev;
    } else {
        pFrame = FrameAt(nIndex);
    }
    // An out-of-range index, or a neighbour step past either end, returns false and leaves the
    // current frame unchanged.
    if (pFrame == nullptr) {
        return false;
    }
    m_pCurrentFrame = pFrame;
    m_nCurrentFrame = nIndex;
    return true;
}

CFrameInfo& CDemoProject::AppendCapturedFrame(const SCaptureContext& context) {
    auto pNew = std::make_unique<CFrameInfo>();
    // The reference is taken before the move; linking only rewires the node, so the reference
    // stays valid.
    CFrameInfo& frame = *pNew;
    ++m_nStreamFrames;
    AppendFrame(std::move(pNew));

    // The frame's own 1-based number + 1: each target names the frame that follows.
    const int32_t nNextNumber = static_cast<int32_t>(m_nFrames) + 1;
    frame.m_pCache.assign(kFrameCacheSize, 0);
    frame.m_nLegacyStyle = 1;
    frame.m_nTextWidth = 10000;
    // Example: in an 800x600 project the bubble starts at (160, 120).
    frame.m_nBubbleX = m_nWidth / 5;
    frame.m_nBubbleY = m_nHeight / 5;
    frame.m_crBubble = m_crDefaultBubble;
    frame.m_crText = kColorNotSet;
    frame.m_nPointerX = kNoPointer;
    frame.m_rcHotspot = m_rcDefaultHotspot;
    frame.m_nCursorX = kCursorUnknown;
    frame.m_nCursorY = kCursorUnknown;
    frame.m_nSoundVolume = kFullVolume;
    frame.m_nCursorEndX = kCursorEndNone;
    frame.m_nCursorEndY = kCursorEndNone;
    frame.m_crHotspot = m_crDefaultHotspot;
    frame.m_nBubbleStyle = kNoStyle;
    frame.m_nHotspotStyle = kNoStyle;
    frame.m_crShadow = m_crDefaultShadow;
    frame.m_bHotspotRectExact = 1;
    frame.m_nHotspotThickness = m_nDefaultHotspotThickness;
    frame.m_bHotspotOverText = 1;
    frame.m_bCursorFromTable = 1;
    frame.m_crFrameEffect = kColorNotSet;
    frame.m_nHotspotLevel = m_nDefaultHotspotLevel;
    frame.m_nRecCursorX = kCursorUnknown;
    frame.m_nRecCursorY = kCursorUnknown;
    frame.m_bImageLockAspect = 1;
    frame.m_nBackgroundVolume = kDefaultBackgroundVolume;
    frame.m_nImageFadeIn = 25;
    frame.m_nImageFadeOut = 25;
    frame.m_nImageSizeMode = 9;
    frame.m_nAltDuration = kNoDuration;
    frame.m_nPanX = context.nPanX;
    frame.m_nPanY = context.nPanY;
    frame.m_nStreamFrame = kNoStreamFrame;
    // Example: the 5th frame of a project gets 6 in each of these four targets.
    frame.m_nFrameGotoFrame = nNextNumber;
    frame.m_nHotspotGotoFrame = nNextNumber;
    frame.m_nHotspotUntilFrame = nNextNumber;
    frame.m_nBubbleUntilFrame = nNextNumber;
    frame.m_nSoundParamA = 256;
    frame.m_fSoundParamD = 1.0f;
    frame.m_bCountedLines = 1;
    frame.m_rcZoom = m_rcDefaultZoom;
    frame.m_nUserDuration = kNoDuration;
    frame.m_nImageWidthPct = 100;
    frame.m_nImageHeightPct = 100;

    // With narration, each captured frame syncs to the first frame's sound at the narration
    // position, and only the first frame itself syncs and plays it. m_nSyncIndex is the new
    // frame's 0-based index.
    if (context.bNarration) {
        if (&frame == m_pFirstFrame) {
            frame.m_bSyncSound = 1;
            frame.m_bPlaySound = 1;
        }
        frame.m_pSyncOwner = m_pFirstFrame;
        frame.m_nSyncOffset = context.nNarrationPos;
        frame.m_nSyncIndex = static_cast<int32_t>(m_nFrames) - 1;
    }
    return frame;
}

int32_t CDemoProject::NaturalDuration(const CFrameRecord& frame) {
    return ::NaturalDuration(frame);
}

int32_t CDemoProject::EffectiveDuration(const CFrameRecord& frame) const {
    // Passes the project's delay scale along with the frame.
    return ::EffectiveDuration(frame, m_fSwfDelayScale);
}

uint32_t CDemoProject::HistogramIndex(uint32_t nPixel) {
    // Keeps the top 5 bits of each of the three low bytes. Example: 0x00FF8040 gives blue 8, green
    // 16 and red 31, so the index is 8 + 512 + 31744 = 32264.
    const uint32_t blue = (nPixel >> 3) & 0x1F;
    const uint32_t green = (nPixel >> 11) & 0x1F;
    const uint32_t red = (nPixel >> 19) & 0x1F;
    return blue | (green << 5) | (red << 10);
}

void CDemoProject::CountColor(uint32_t nPixel) {
    uint32_t& counter = m_ColorHistogram[HistogramIndex(nPixel)];
    // The counter saturates at the uint32_t maximum instead of wrapping to 0.
    if (counter != std::numeric_limits<uint32_t>::max()) {
        ++counter;
    }
}
