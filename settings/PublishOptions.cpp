/*
 * Moves the publish settings kept in the program's configuration and state into a
 * CPublishSettings, and back again afterwards. The two functions mirror each other field by field.
 * The state's integer flags become bools on the way in and 1 or 0 on the way out.
 */
#include "settings/PublishOptions.h"

#include <algorithm>

#include "publish/PublishSettings.h"
#include "settings/AppSettings.h"
#include "settings/ProgramState.h"

void ApplyProgramPublishSettings(const CAppSettings& config, const CProgramState& state,
                                 CPublishSettings& settings) {
    settings.m_bControlsOverDemo = state.m_bControlsOverDemo != 0;
    settings.m_bZoomBeforeFrame = state.m_bZoomBeforeFrame != 0;
    // A negative configured value becomes 0 before the unsigned cast, so -5 gives 0 rather than a
    // huge count.
    settings.m_nNoiseFilter = uint32_t(std::max(0, config.m_nNoiseFilter));
    settings.m_nZoomPanRate = config.m_nZoomPanRate;
    settings.m_strTempFolder = config.m_strTempDirectory;
    settings.m_bContinuePlaying = config.m_bContinuePlaying;
    settings.m_bSecureLoad = config.m_bSecureLoad;
}

void StoreProgramPublishSettings(const CPublishSettings& settings, CAppSettings& config,
                                 CProgramState& state) {
    state.m_bControlsOverDemo = settings.m_bControlsOverDemo ? 1 : 0;
    state.m_bZoomBeforeFrame = settings.m_bZoomBeforeFrame ? 1 : 0;
    // Capped so that the cast to int cannot wrap: 4000000000 is stored as 1000000.
    config.m_nNoiseFilter = int(std::min<uint32_t>(settings.m_nNoiseFilter, 1000000));
    config.m_nZoomPanRate = settings.m_nZoomPanRate;
    config.m_strTempDirectory = settings.m_strTempFolder;
    config.m_bContinuePlaying = settings.m_bContinuePlaying;
    config.m_bSecureLoad = settings.m_bSecureLoad;
}
