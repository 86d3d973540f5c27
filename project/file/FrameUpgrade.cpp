/*
 * Upgrades a frame record read from an older file and clamps its positions to the recorded area.
 * The version steps in UpgradeFrameRecord are cumulative and run in order, so a version 102 record
 * passes through every step, and a later step can overwrite what an earlier one set. Some steps
 * run for every version. The reader calls the two clipping functions after the upgrade.
 */
#include "project/file/FrameUpgrade.h"

#include <algorithm>

#include "project/model/FrameTiming.h"

void UpgradeFrameRecord(CFrameRecord& f, const SFrameUpgradeContext& c) {
    const int v = c.nVersion;
    if (v <= 102) {
        f.m_bCursorInverts = 0;
        f.m_bClickDown = 0;
    }
    if (v <= 103) {
        f.m_bClickUp = 0;
        f.m_bKeyDown = 0;
        f.m_bKeyUp = 0;
    }
    if (v <= 105) {
        f.m_nHotspotStyle = f.m_bHotspot != 0 ? 0 : kNoStyle;
        f.m_nBubbleStyle = f.m_nLegacyStyle != 0 ? 0 : kNoStyle;
        f.m_nFrameEffect = 0;
        if (!f.HasTalkBubble()) {
            f.m_crText = kColorNotSet;
        }
        // Before 1.06 every target pointed to the next frame: frame 3 gets 4 for all four of them.
        f.m_nFrameGotoFrame = c.nFrameNumber + 1;
        f.m_nHotspotGotoFrame = c.nFrameNumber + 1;
        f.m_nHotspotUntilFrame = c.nFrameNumber + 1;
        f.m_nBubbleUntilFrame = c.nFrameNumber + 1;
        f.m_nHotspotThickness = 5;
    }
    if (v <= 201) {
        f.m_bHotspotOverText = 0;
    }
    // 255 means no talk bubble style and stays so.
    if ((v == 200 || v == 201) && f.m_nBubbleStyle > 2 && f.m_nBubbleStyle != kNoStyle) {
        // Bubble styles from 3 on move up by one, so 3 becomes 4.
        ++f.m_nBubbleStyle;
    }
    if (v < 206) {
        f.m_crFrameEffect = kColorNotSet;
    }
    if (v < 305) {
        f.m_bIgnoreClick = 0;
        f.m_nHotspotLevel = 80;
        f.m_nCursorX = kCursorUnknown;
        f.m_nCursorY = kCursorUnknown;
        f.m_nRecCursorX = kCursorUnknown;
        f.m_nRecCursorY = kCursorUnknown;
    }
    if (v < 311) {
        f.m_bKeyUp = f.m_bKeyDown;
        f.m_nFrameEffectDuration = 100;
        f.m_nImageSizeMode = 9;
        f.m_nImageFadeIn = 25;
        f.m_nImageFadeOut = 25;
        f.m_nAltDuration = kNoDuration;
    }
    if (v < 312) {
        f.m_bShowMouse = 0;
    }
    // Records too short to hold the 16-bit forms keep the values set above.
    if (v < 424 && c.nRecordSize >= kLegacyFieldsEnd) {
        // These overwrite the next-frame targets that the step for versions up to 105 set.
        f.m_nStreamFrame = f.m_nLegacyStreamFrame;
        f.m_nFrameGotoFrame = f.m_nLegacyTargets[0];
        f.m_nHotspotGotoFrame = f.m_nLegacyTargets[1];
        f.m_nHotspotUntilFrame = f.m_nLegacyTargets[2];
        f.m_nBubbleUntilFrame = f.m_nLegacyTargets[3];
    }
    if (v < 428) {
        f.m_nSoundParamA = 256;
        f.m_nSoundParamB = 0;
        f.m_nSoundParamC = 0;
        f.m_fSoundParamD = 1.0f;
        f.m_nSoundParamE = 0;
    }
    if (v < 623) {
        f.m_nCursorEndX = kCursorEndNone;
        f.m_nCursorEndY = kCursorEndNone;
    }
    // Hotspot styles from 10 on move up by one, so 10 becomes 11; kNoStyle is kept.
    if (v < 672 && f.m_nHotspotStyle > 9 && f.m_nHotspotStyle != kNoStyle) {
        ++f.m_nHotspotStyle;
    }
    // This runs for every version: a frame without a hotspot has no hotspot style.
    if (!f.HasHotspot()) {
        f.m_nHotspotStyle = kNoStyle;
    }
    if (!c.bHasSyncOwner) {
        f.m_bSyncSound = 0;
    }
    if (v <= 674) {
        if (f.m_nFrameEffect >= 1 && f.m_nFrameEffect <= 3) {
            f.m_nFrameEffectDuration = 100;
        }
        UpdateSingleFrameSoundLength(f, c.nSoundLengthMs);
        // A stored duration that differs from what the frame's content gives becomes the user's
        // own; zero, or the natural value, means default timing.
        if (f.m_nDuration != 0 && f.m_nDuration != NaturalDuration(f)) {
            f.m_bCustomDuration = 1;
            f.m_nUserDuration = f.m_nDuration;
        } else {
            f.m_bCustomDuration = 0;
            f.m_nUserDuration = kNoDuration;
        }
        f.m_nBackgroundVolume = kDefaultBackgroundVolume;
        f.m_bAutoGain = 0;
    }
    // For any version, the full-area zoom flag is turned into a plain zoom over the whole recorded
    // area.
    if (f.m_bZoomFull != 0) {
        f.m_bZoom = 1;
        f.m_bZoomFull = 0;
        f.m_rcZoom = {0, 0, c.nWidth, c.nHeight};
    }
    if (v < 740 && !c.bFirstFrameHasPan) {
        f.m_nPanX = 0;
        f.m_nPanY = 0;
    }
}

void ClipOverlayPositions(CFrameRecord& f, std::int32_t nWidth, std::int32_t nHeight) {
    // Past this the twips of a coordinate would not fit the movie's 32-bit values.
    static constexpr std::int64_t kFarthest = std::int64_t{1} << 24;
    auto clip = [](std::int32_t& v, std::int32_t nSize) {
        // For example, a width of 800 allows -800 to 1600; a width of 0 counts as 1 and allows -1
        // to 2.
        const std::int64_t size = std::max<std::int64_t>(nSize, 1);
        const std::int64_t lo = std::max(-size, -kFarthest);
        // For a size of 10,000,000 the upper bound is 2^24 rather than twice the size.
        const std::int64_t hi = std::min(2 * size, kFarthest);
        v = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
    };
    clip(f.m_nBubbleX, nWidth);
    clip(f.m_nBubbleY, nHeight);
    if (f.m_nPointerX != kNoPointer) {
        clip(f.m_nPointerX, nWidth);
        clip(f.m_nPointerY, nHeight);
    }
    clip(f.m_rcHotspot.left, nWidth);
    clip(f.m_rcHotspot.right, nWidth);
    clip(f.m_rcHotspot.top, nHeight);
    clip(f.m_rcHotspot.bottom, nHeight);
}

void ClipZoomRegion(CFrameRecord& f, std::int32_t nWidth, std::int32_t nHeight) {
    // Each edge is clamped only on its own side, against 0 or against the area's size.
    f.m_rcZoom.left = std::max(f.m_rcZoom.left, 0);
    f.m_rcZoom.top = std::max(f.m_rcZoom.top, 0);
    f.m_rcZoom.right = std::min(f.m_rcZoom.right, nWidth);
    f.m_rcZoom.bottom = std::min(f.m_rcZoom.bottom, nHeight);
}
