#include "recording/DelayStamper.h"

#include <algorithm>

void CDelayStamper::Restart(uint32_t nowMs) {
    m_nBase = nowMs;
    m_nEarlierSum += m_nSum;
    m_nSum = 0;
}

uint32_t CDelayStamper::Due(uint32_t tMs) const {
    // The clock is 32-bit and may wrap; the signed difference stays right across the wrap.
    const int64_t elapsed = static_cast<int32_t>(tMs - m_nBase);
    return static_cast<uint32_t>(std::max<int64_t>(elapsed / 10 - m_nSum, 0));
}

uint32_t CDelayStamper::Take(uint32_t tMs) {
    const uint32_t d = std::max<uint32_t>(Due(tMs), 1);
    m_nSum += d;
    return d;
}
