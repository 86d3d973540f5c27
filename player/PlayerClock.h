// Plays a movie in real time: frame k of the movie is due k frame periods after the start, by
// the wall clock. A host calls Tick() from its timer; when the host was late, every frame that
// fell due is advanced (so scripts and sprites stay right) and only the last one needs drawing.
// The schedule stays fixed to the start, so lateness never accumulates into drift.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

class CPlayer;

class CPlayerClock {
public:
    using FNow = std::function<std::chrono::steady_clock::time_point()>;

    // A stall longer than this (a suspended machine, a debugger) moves the schedule instead of
    // rushing through the missed frames.
    static constexpr std::chrono::seconds kLongestCatchUp{2};

    // `now` is the wall clock; the steady clock when empty.
    explicit CPlayerClock(CPlayer& player, FNow now = {});

    // Starts the schedule now; the first Tick() shows the movie's first frame.
    void Start();
    // Advances the player to the frame due now; returns how many frames it advanced.
    int Tick();
    // Stops advancing, and goes on from where it was without catching up on the time between.
    void Pause();
    void Resume();
    bool Paused() const { return m_bPaused; }

    // Time until the next frame falls due (zero when one is due already).
    std::chrono::nanoseconds UntilNext() const;
    // Frames shown since Start().
    int64_t FramesShown() const { return m_nShown; }
    // The frame period the clock uses: the movie's rate, or 12 frames a second when the movie
    // gives none.
    std::chrono::nanoseconds Period() const { return m_period; }

private:
    int64_t Due(std::chrono::steady_clock::time_point now) const;

    CPlayer& m_player;
    FNow m_now;
    std::chrono::nanoseconds m_period;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_pausedAt;
    int64_t m_nShown = 0;
    bool m_bStarted = false;
    bool m_bPaused = false;
};
