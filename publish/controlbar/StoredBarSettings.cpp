/*
 * Converts the bar settings between the project's stored numbers and the publish settings in both
 * directions: colours masked to 24 bits, five switches packed into one flag word, the style offset
 * by one and the info picture kept in a spare publish text.
 */
#include "publish/controlbar/StoredBarSettings.h"

#include "project/model/ProjectSettings.h"
#include "publish/PublishSettings.h"
#include "publish/controlbar/BarSizing.h"

namespace {

// The first number: the switches that differ from their defaults.
enum : int {
    kNoControls = 1,
    kNoInfo = 2,
    kNoTime = 4,
    kVolume = 8,
    kStopEnd = 16,
};

// The second of the settings block's spare publish texts holds the information panel's picture
// (the first holds the frame rate).
constexpr size_t kInfoPictureText = 1;

}  // namespace

void ApplyStoredBarSettings(const CProjectSettings& stored, CPublishSettings& settings) {
    for (size_t i = 0; i < settings.m_crControlBar.size(); ++i) {
        // Only the low 24 bits count as colour, so any high byte a stored value carries is
        // dropped; the loop bound comes from the publish settings' array.
        settings.m_crControlBar[i] = uint32_t(stored.m_crControlBar[i]) & 0xFFFFFF;
    }
    const int flags = stored.m_nControlBarValues[0];
    // Controls, info and time are stored as off-switches and volume and stop-at-end as
    // on-switches, so a stored 0 shows controls, info and time with volume and stop-at-end off.
    settings.m_bControlBar = (flags & kNoControls) == 0;
    settings.m_bShowInfo = (flags & kNoInfo) == 0;
    settings.m_bShowTime = (flags & kNoTime) == 0;
    settings.m_bVolume = (flags & kVolume) != 0;
    settings.m_bStopEnd = (flags & kStopEnd) != 0;
    const int style = stored.m_nControlBarValues[1];
    // A stored 0 or negative value selects the default style; a positive one is reduced by one
    // before conversion, matching the + 1 that StoreBarSettings adds.
    settings.m_nControlBarStyle = style > 0 ? BarStyleOf(style - 1) : kDefaultBarStyle;
    settings.m_strInfoPicture = stored.m_block.m_strPublish[kInfoPictureText];
}

void StoreBarSettings(const CPublishSettings& settings, CProjectSettings& stored) {
    for (size_t i = 0; i < settings.m_crControlBar.size(); ++i) {
        stored.m_crControlBar[i] = int32_t(settings.m_crControlBar[i] & 0xFFFFFF);
    }
    int flags = 0;
    flags |= settings.m_bControlBar ? 0 : kNoControls;
    flags |= settings.m_bShowInfo ? 0 : kNoInfo;
    flags |= settings.m_bShowTime ? 0 : kNoTime;
    flags |= settings.m_bVolume ? kVolume : 0;
    flags |= settings.m_bStopEnd ? kStopEnd : 0;
    // Example: bar and time shown, info hidden, volume on and stop-at-end off gives 2 | 8 = 10.
    stored.m_nControlBarValues[0] = flags;
    stored.m_nControlBarValues[1] = BarStyleOf(settings.m_nControlBarStyle) + 1;
    stored.m_block.m_strPublish[kInfoPictureText] = settings.m_strInfoPicture;
}
