// The soundtrack's mix: sounds written at their place, the saturating sum, and the background
// that ducks under audible sound and fades around the frames that wait for a click.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(SoundtrackMixTest, SumsPastTheSampleSizeKeepTheLouderInput) {
    const struct {
        int bits;
        int32_t track, added, mixed;
    } cases[] = {
        {16, 100, 200, 300},
        {16, 30000, 2767, 32767},
        {16, 30000, 5000, 30000},
        {16, -30000, -32000, -32000},
        {16, -20000, -20000, -20000},
        {16, 32767, -32768, -1},
        {8, 100, 27, 127},
        {8, 100, 28, 100},
        {8, -100, -28, -128},
        {8, -100, -29, -100},
        {8, 60, 90, 90},
        {8, 300, 0, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingMix(c.track, c.added, c.bits), c.mixed)
            << c.bits << ": " << c.track << " + " << c.added;
    }
    CSoundtrackBuffer buffer(1000, 2);
    buffer.Write(2, std::vector<int16_t>{1, 2, 3, 4});
    buffer.Mix(3, std::vector<int16_t>{10, 20, 30000, 30000});
    buffer.Write(-1, std::vector<int16_t>{7, 8, 9, 9});
    EXPECT_EQ(buffer.Samples(), (std::vector<int16_t>{9, 9, 0, 0, 1, 2, 13, 24, 30000, 30000}));
    EXPECT_EQ(buffer.FrameAt(2.5), 2);
    // Narrowed, the samples keep their top 8 bits and later mixes stay within 8 bits.
    CSoundtrackBuffer narrow(1000, 1);
    narrow.Write(0, std::vector<int16_t>{32767, -32768, 256, 255, -1, -256});
    narrow.Narrow8Bit();
    narrow.Mix(0, std::vector<int16_t>{1, -1, 126, 0, 0, 0});
    EXPECT_EQ(narrow.Samples(), (std::vector<int16_t>{127, -128, 127, 0, -1, -1}));
    EXPECT_EQ(narrow.Bits(), 8);
}

// A hotspot that waits at 10 s: its fade entry lies 2.5 s before.
TEST(SoundtrackMixTest, TheBackgroundFadesAroundAFrameThatWaitsForAClick) {
    constexpr int kRate = 11025;
    std::vector<int16_t> track(size_t(14 * kRate), 0);
    const std::vector<int16_t> background(track.size(), 10000);
    const std::vector<SBackgroundLevel> levels = {{kBackgroundFade, 7500}};
    MixBackground(track, background, kRate, 1, 16, 0, levels);
    EXPECT_NEAR(LevelAt(track, kRate, 7.3), 10000, 20);
    EXPECT_NEAR(LevelAt(track, kRate, 8.5), 5000, 100);
    for (const double quiet : {9.6, 10.0, 10.4}) {
        EXPECT_EQ(LevelAt(track, kRate, quiet), 0) << quiet;
    }
    EXPECT_NEAR(LevelAt(track, kRate, 11.5), 5000, 100);
    EXPECT_NEAR(LevelAt(track, kRate, 12.6), 10000, 20);
    EXPECT_NEAR(LevelAt(track, kRate, 13.5), 10000, 20);
}

// The gain sinks while the soundtrack one second ahead is audible (16-bit: 51 and more; centred
// 8-bit: 6 and more, a stored 133 against the centre 127) and rises while it is quiet now and two
// and three seconds ahead.
TEST(SoundtrackMixTest, TheBackgroundSinksOneSecondBeforeAudibleSound) {
    constexpr int kRate = 10000;
    const struct {
        int bits;
        int16_t spike, background;
        bool sinks;
    } cases[] = {
        {16, 50, 30000, false}, {16, 51, 30000, true}, {8, 5, 120, false},
        {8, 6, 120, true},      {8, -6, 120, true},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> track(3 * kRate, 0);
        std::fill_n(track.begin() + 15000, 1000, c.spike);
        const std::vector<int16_t> background(track.size(), c.background);
        // A floor of 0: the gain rises from nothing and is still on its way at 0.5 s.
        const std::vector<SBackgroundLevel> levels = {{0, 0}};
        MixBackground(track, background, kRate, 1, c.bits, 0, levels);
        // From 0.5 s to 0.6 s the sound lies one second ahead.
        const int change = track[5999] - track[5000];
        if (c.sinks) {
            EXPECT_LT(change, 0) << c.bits << "-bit " << c.spike;
        } else {
            EXPECT_GT(change, 0) << c.bits << "-bit " << c.spike;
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
    MixBackground(track, background, kRate, 1, 16, 500, levels);
    EXPECT_EQ(track[100], 1000);  // before t0
    // From 1 s on the floor is a half: 4000 under the narration's 1000 or -1000.
    EXPECT_EQ(track[3000], 5000);
    EXPECT_EQ(track[3001], 3000);
}
