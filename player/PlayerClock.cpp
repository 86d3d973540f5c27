/*
 * Drives a CPlayer from a wall clock. Start() fixes a start time, and Tick() works out how many
 * frames are due since then and calls Advance() until the shown count catches up. Pause() and
 * Resume() shift the start by the paused time, so no burst of catch-up follows. The period is
 * taken from the movie's frame rate once, at construction, and UntilNext() tells a host timer how
 * long it may wait.
 */
#include "player/PlayerClock.h"

#include <cmath>

#include "player/Player.h"

using namespace std::chrono;

namespace {

nanoseconds PeriodOf(double rate) {
    // A zero, negative or non-finite rate falls back to 12 frames a second; 24 fps, for example,
    // gives a period of 41666667 ns.
    if (!std::isfinite(rate) || rate <= 0) {
        rate = 12;
    }
    return nanoseconds(llround(1e9 / rate));
}

}  // namespace

CPlayerClock::CPlayerClock(CPlayer& player, FNow now)
    : m_player(player),
      m_now(now ? std::move(now) : FNow([] { return steady_clock::now(); })),
      m_period(PeriodOf(player.FrameRate())) {}

void CPlayerClock::Start() {
    m_start = m_now();
    m_nShown = 0;
    m_bStarted = true;
    m_bPaused = false;
}

int64_t CPlayerClock::Due(steady_clock::time_point now) const {
    // Frame 1 is due at the start, frame k at start + (k - 1) periods.
    return now < m_start ? 0 : (now - m_start) / m_period + 1;
}

int CPlayerClock::Tick() {
    if (!m_bStarted || m_bPaused) {
        return 0;
    }
    const steady_clock::time_point now = m_now();
    int64_t due = Due(now);
    // With a 40 ms period this is 2 s / 40 ms + 1 = 51 frames.
    const int64_t longest = kLongestCatchUp / m_period + 1;
    if (due - m_nShown > longest) {
        // Pretend the stall did not happen: the next frame is due now.
        m_start = now - m_period * m_nShown;
        due = m_nShown + 1;
    }
    int advanced = 0;
    for (; m_nShown < due; ++m_nShown, ++advanced) {
        m_player.Advance();
    }
    return advanced;
}

void CPlayerClock::Pause() {
    if (m_bStarted && !m_bPaused) {
        m_bPaused = true;
        m_pausedAt = m_now();
    }
}

void CPlayerClock::Resume() {
    if (m_bPaused) {
        // Shifting the start by the paused span keeps every later frame's due time the same
        // distance from the frames already shown.
        m_start += m_now() - m_pausedAt;
        m_bPaused = false;
    }
}

nanoseconds CPlayerClock::UntilNext() const {
    if (!m_bStarted) {
        return nanoseconds(0);
    }
    // The next frame, number m_nShown + 1, is due m_nShown periods after the start; while paused
    // the gap is measured from the pause, so it stays frozen.
    const steady_clock::time_point next = m_start + m_period * m_nShown;
    const steady_clock::time_point now = m_bPaused ? m_pausedAt : m_now();
    return next > now ? duration_cast<nanoseconds>(next - now) : nanoseconds(0);
}
