// The background sound goes down while the frame's sound is heard, holds, then comes back.
#include <gtest/gtest.h>

#include <vector>

#include "sound/BackgroundDuck.h"

namespace {

TEST(BackgroundDuck, GoesDownToItsFloorHoldsASecondAndComesBackOverASecond) {
    constexpr int kRate = 10000;
    constexpr int64_t kBlock = 1000;  // a tenth of a second
    struct SStep {
        bool bHeard;
        float fFade;
    };
    // Floor 0.5: three heard blocks take it 1.0 -> 0.8 -> 0.6 -> 0.5 (not below).
    const std::vector<SStep> steps = {
        {true, 0.8f},
        {true, 0.6f},
        {true, 0.5f},
        {true, 0.5f},
        // Silent: held for a second (ten blocks) ...
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        {false, 0.5f},
        // ... then up by the blocks' duration, to 1.0 and no further.
        {false, 0.6f},
        {false, 0.7f},
        {false, 0.8f},
        {false, 0.9f},
        {false, 1.0f},
        {false, 1.0f},
        // Heard again: down at once, and the hold starts anew.
        {true, 0.8f},
        {false, 0.8f},
    };
    CBackgroundDuck duck(0.5f);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(duck.Step(steps[i].bHeard, kBlock, kRate), steps[i].fFade, 1e-4)
            << "block " << i;
    }
}

TEST(BackgroundDuck, FloorOutsideTheRangeIsClamped) {
    CBackgroundDuck loud(1.5f);
    EXPECT_FLOAT_EQ(loud.Step(true, 100, 1000), 1.0f);
    CBackgroundDuck silent(-1.0f);
    for (int i = 0; i < 6; ++i) {
        silent.Step(true, 100, 1000);
    }
    EXPECT_NEAR(silent.Fade(), 0.0f, 1e-6);
}

}  // namespace
