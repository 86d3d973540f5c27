// The recording clock while narration is recorded with the screen: it follows the narration's
// own position while the narration runs, so that pictures and voice stay together, and the
// system's clock otherwise, continuing from the value the narration left.
#pragma once

#include <atomic>

#include "platform/RecordingClock.h"
#include "recording/Narration.h"

class CNarrationClock : public IRecordingClock {
public:
    CNarrationClock(IRecordingClock& base, const INarration& narration)
        : m_base(base), m_narration(narration) {}

    uint32_t NowMs() override {
        const uint32_t now = m_base.NowMs();
        if (m_narration.Running()) {
            const auto position = static_cast<uint32_t>(m_narration.PositionMs());
            m_nOffset.store(now - position);
            return position;
        }
        return now - m_nOffset.load();
    }

private:
    IRecordingClock& m_base;
    const INarration& m_narration;
    std::atomic<uint32_t> m_nOffset{0};
};
