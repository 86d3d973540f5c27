/*
 * Keeps the fade factor and a hold count in sample frames between blocks, so each Step continues
 * from where the last one left off.
 */
#include "sound/BackgroundDuck.h"

#include <algorithm>

CBackgroundDuck::CBackgroundDuck(float fFloor) : m_fFloor(std::clamp(fFloor, 0.0f, 1.0f)) {}

float CBackgroundDuck::Step(bool bForegroundHeard, int64_t nFrames, int nRate) {
    if (bForegroundHeard) {
        m_fFade = std::max(m_fFade - 0.2f, m_fFloor);
        // Each heard block restarts the one-second hold, e.g. 44100 frames at 44100 Hz.
        m_nHold = nRate;
    } else if (m_nHold > 0) {
        m_nHold = std::max<int64_t>(0, m_nHold - nFrames);
    } else if (nRate > 0) {
        m_fFade = std::min(1.0f, m_fFade + static_cast<float>(nFrames) / static_cast<float>(nRate));
    }
    return m_fFade;
}
