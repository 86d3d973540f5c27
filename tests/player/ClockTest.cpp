// The real-time clock on a wall clock the test moves: frames fall due on a schedule fixed to the
// start, late ticks catch up without drifting, long stalls and pauses are not rushed through.
#include <gtest/gtest.h>

#include <random>

#include "player/Player.h"
#include "player/PlayerClock.h"
#include "tests/player/MovieBuilder.h"

using namespace std::chrono;

namespace {

// A movie of `frames` empty frames at `rate` frames a second (8.8 fixed point in the header).
Bytes EmptyMovie(uint16_t frames, double rate) {
    CMovieBuilder movie(10, 10, frames);
    for (uint16_t i = 0; i < frames; ++i) {
        movie.ShowFrame();
    }
    Bytes bytes = movie.Build();
    const size_t rateAt = 8 + (5 + 4 * (bytes[8] >> 3) + 7) / 8;
    const auto fixed = uint16_t(rate * 256);
    bytes[rateAt] = uint8_t(fixed);
    bytes[rateAt + 1] = uint8_t(fixed >> 8);
    return bytes;
}

struct SFakeWall {
    steady_clock::time_point now{};
    CPlayerClock::FNow Now() {
        return [this] { return now; };
    }
};

TEST(PlayerClock, FramesFallDueOnAFixedScheduleWhateverTheTicks) {
    const Bytes bytes = EmptyMovie(2000, 10);
    CPlayer player(bytes, "clock.swf");
    SFakeWall wall;
    CPlayerClock clock(player, wall.Now());
    EXPECT_EQ(clock.Period(), milliseconds(100));
    EXPECT_EQ(clock.Tick(), 0) << "nothing before the start";
    clock.Start();
    EXPECT_EQ(clock.Tick(), 1);
    EXPECT_EQ(player.CurrentFrame(), 1);
    EXPECT_EQ(clock.UntilNext(), milliseconds(100));

    struct SStep {
        milliseconds after;  // since the start
        int advanced;
        milliseconds untilNext;
    };
    const SStep steps[] = {
        {milliseconds(40), 0, milliseconds(60)},    // early: nothing
        {milliseconds(100), 1, milliseconds(100)},  // exactly on time
        {milliseconds(399), 2, milliseconds(1)},    // late by two frames: both advance
        {milliseconds(430), 1, milliseconds(70)},   // the late tick did not move the schedule
        {milliseconds(430), 0, milliseconds(70)},   // the same instant twice
    };
    for (const SStep& step : steps) {
        wall.now = steady_clock::time_point{} + step.after;
        EXPECT_EQ(clock.Tick(), step.advanced) << step.after.count();
        EXPECT_EQ(clock.UntilNext(), step.untilNext) << step.after.count();
    }
    EXPECT_EQ(player.CurrentFrame(), 5);

    // Three minutes of ticks at uneven times end on exactly the frame the wall clock says.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap(1, 230);
    while (wall.now < steady_clock::time_point{} + seconds(180)) {
        wall.now += milliseconds(gap(random));
        clock.Tick();
    }
    const auto elapsed = duration_cast<milliseconds>(wall.now - steady_clock::time_point{});
    EXPECT_EQ(clock.FramesShown(), elapsed.count() / 100 + 1);
    EXPECT_EQ(player.CurrentFrame(), (elapsed.count() / 100) % 2000 + 1);
}

TEST(PlayerClock, StallsAndPausesAreNotRushedThrough) {
    const Bytes bytes = EmptyMovie(5000, 20);
    CPlayer player(bytes, "clock.swf");
    SFakeWall wall;
    CPlayerClock clock(player, wall.Now());
    clock.Start();
    clock.Tick();
    // A stall of a minute: one frame, and the next one period later.
    wall.now += seconds(60);
    EXPECT_EQ(clock.Tick(), 1);
    EXPECT_EQ(clock.UntilNext(), milliseconds(50));
    wall.now += milliseconds(50);
    EXPECT_EQ(clock.Tick(), 1);
    // A stall shorter than the longest catch-up is made good.
    wall.now += milliseconds(1000);
    EXPECT_EQ(clock.Tick(), 20);

    // Paused for ten seconds: nothing advances, and the movie goes on where it was.
    const int64_t shown = clock.FramesShown();
    clock.Pause();
    wall.now += seconds(10);
    EXPECT_EQ(clock.Tick(), 0);
    clock.Resume();
    EXPECT_EQ(clock.Tick(), 0);
    wall.now += milliseconds(50);
    EXPECT_EQ(clock.Tick(), 1);
    EXPECT_EQ(clock.FramesShown(), shown + 1);
}

TEST(PlayerClock, RatesOutsideReasonUseSaneOnes) {
    struct SCase {
        double rate;
        nanoseconds period;
    };
    const SCase cases[] = {{0, nanoseconds(83333333)},
                           {0.5, seconds(2)},
                           {25, milliseconds(40)},
                           {250, milliseconds(4)}};
    for (const SCase& c : cases) {
        const Bytes bytes = EmptyMovie(3, c.rate);
        CPlayer player(bytes, "rate.swf");
        CPlayerClock clock(player);
        EXPECT_EQ(clock.Period(), c.period) << c.rate;
    }
}

}  // namespace
