// The soundtrack's mix: sounds written at their place, the saturating sum, and the background
// that ducks under audible sound and fades around the frames that wait for a click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "publish/SoundtrackMix.h"

namespace {

// The mixed level around `seconds`: the largest magnitude within 10 ms.
int LevelAt(const std::vector<int16_t>& track, int rate, double seconds) {
    const auto mid = size_t(seconds * rate);
    int level = 0;
    for (size_t i = mid - size_t(rate / 100); i <= mid + size_t(rate / 100); ++i) {
        level = std::max(level, std::abs(int(track.at(i))));
    }
    return level;
}

}  // namespace

TEST(SoundtrackMixTest, SumsPastSixteenBitsKeepTheLouderInput) {
    const struct {
        int32_t track, added, mixed;
    } cases[] = {
        {100, 200, 300},          {30000, 2767, 32767},     {30000, 5000, 30000},
        {-30000, -32000, -32000}, {-20000, -20000, -20000}, {32767, -32768, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingMix(c.track, c.added), c.mixed) << c.track << " + " << c.added;
    }
    CSoundtrackBuffer buffer(1000, 2);
    buffer.Write(2, std::vector<int16_t>{1, 2, 3, 4});
    buffer.Mix(3, std::vector<int16_t>{10, 20, 30000, 30000});
    buffer.Write(-1, std::vector<int16_t>{7, 8, 9, 9});
    EXPECT_EQ(buffer.Samples(), (std::vector<int16_t>{9, 9, 0, 0, 1, 2, 13, 24, 30000, 30000}));
    EXPECT_EQ(buffer.FrameAt(2.5), 2);
}

// A hotspot that waits at 10 s: its fade entry lies 2.5 s before.
TEST(SoundtrackMixTest, TheBackgroundFadesAroundAFrameThatWaitsForAClick) {
    constexpr int kRate = 11025;
    std::vector<int16_t> track(size_t(14 * kRate), 0);
    const std::vector<int16_t> background(track.size(), 10000);
    const std::vector<SBackgroundLevel> levels = {{kBackgroundFade, 7500}};
    MixBackground(track, background, kRate, 1, 0, levels);
    EXPECT_NEAR(LevelAt(track, kRate, 7.3), 10000, 20);
    EXPECT_NEAR(LevelAt(track, kRate, 8.5), 5000, 100);
    for (const double quiet : {9.6, 10.0, 10.4}) {
        EXPECT_EQ(LevelAt(track, kRate, quiet), 0) << quiet;
    }
    EXPECT_NEAR(LevelAt(track, kRate, 11.5), 5000, 100);
    EXPECT_NEAR(LevelAt(track, kRate, 12.6), 10000, 20);
    EXPECT_NEAR(LevelAt(track, kRate, 13.5), 10000, 20);
}

// The gain sinks while the soundtrack one second ahead is audible (16-bit: 51 and more) and
// rises while it is quiet now and two and three seconds ahead.
TEST(SoundtrackMixTest, TheBackgroundSinksOneSecondBeforeAudibleSound) {
    constexpr int kRate = 10000;
    for (const int16_t spike : {int16_t(50), int16_t(51)}) {
        std::vector<int16_t> track(3 * kRate, 0);
        track[15000] = spike;
        const std::vector<int16_t> background(track.size(), 30000);
        // A floor of 0: the gain rises from nothing and is still on its way at 0.5 s.
        const std::vector<SBackgroundLevel> levels = {{0, 0}};
        MixBackground(track, background, kRate, 1, 0, levels);
        // At 0.5 s the spike lies one second ahead.
        const int change = track[5000] - track[4999];
        if (spike == 51) {
            EXPECT_LT(change, 0);
        } else {
            EXPECT_GT(change, 0);
        }
    }
}

TEST(SoundtrackMixTest, ALevelIsTheFloorUnderNarrationAndNothingChangesBeforeTheStart) {
    constexpr int kRate = 1000;
    // Narration audible throughout holds the background at the level's floor.
    std::vector<int16_t> track(size_t(6 * kRate), 0);
    for (size_t i = 0; i < track.size(); ++i) {
        track[i] = int16_t(i % 2 == 0 ? 1000 : -1000);
    }
    const std::vector<int16_t> background(track.size(), 8000);
    const std::vector<SBackgroundLevel> levels = {{16384, 1000}};
    MixBackground(track, background, kRate, 1, 500, levels);
    EXPECT_EQ(track[100], 1000);  // before t0
    // From 1 s on the floor is a half: 4000 under the narration's 1000 or -1000.
    EXPECT_EQ(track[3000], 5000);
    EXPECT_EQ(track[3001], 3000);
}
