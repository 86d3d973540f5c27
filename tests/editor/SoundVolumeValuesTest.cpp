// The values of the frame's sound dialog: how the volume goes through its slider, the range of
// the silence slider, and what "Defaults" resets.
#include <gtest/gtest.h>

#include "editor/SoundVolumeValues.h"

namespace {

// The volume 32767 has no exact square: 181 squared is 32761, so a round trip through the slider
// lowers it.
CFrameRecord FrameWithSound() {
    CFrameRecord frame;
    frame.m_pszSound = "/p/voice.wav";
    frame.m_nSoundVolume = 32767;
    frame.m_nSoundParamA = 256;
    frame.m_nSoundParamB = 700;
    frame.m_nSoundParamC = 1000;
    frame.m_fSoundParamD = 1.5f;
    frame.m_nSoundParamE = -3;
    frame.m_nBackgroundVolume = 4096;
    return frame;
}

// ApplySoundVolumeValues returns whether any value changed, and only then is the volume rewritten
// from the slider, so a dialog closed untouched does not turn 32767 into 32761.
TEST(SoundVolumeValues, FullVolumeShowsAs181AndStaysUnlessSomethingChanged) {
    CFrameRecord frame = FrameWithSound();
    SSoundVolumeValues v = SoundVolumeValuesOf(frame);
    EXPECT_EQ(v.nVolumeSlider, 181);
    // OK with nothing changed: the frame keeps its volume.
    EXPECT_FALSE(ApplySoundVolumeValues(frame, v));
    EXPECT_EQ(frame.m_nSoundVolume, 32767);
    // Any change stores the slider's square.
    v.bAutoGain = true;
    EXPECT_TRUE(ApplySoundVolumeValues(frame, v));
    EXPECT_EQ(frame.m_nSoundVolume, 181 * 181);
    EXPECT_EQ(frame.m_bAutoGain, 1);
    // The rest of the profile goes through as it is.
    EXPECT_EQ(frame.m_nSoundParamB, 700);
    EXPECT_EQ(frame.m_nSoundParamC, 1000);
    EXPECT_FLOAT_EQ(frame.m_fSoundParamD, 1.5f);
    EXPECT_EQ(frame.m_nSoundParamE, -3);
}

// VolumeSlider is the floored square root, with 0 for negatives: 31 squared is 961 and 32 squared
// is 1024, so 1023 gives 31. SliderVolume squares but never goes past 181 squared: 500 gives 32761
// and -1 gives 0.
TEST(SoundVolumeValues, SliderAndVolumeConvert) {
    struct SCase {
        int32_t nVolume;
        int nSlider;
    };
    for (const SCase& c : {SCase{0, 0}, SCase{1, 1}, SCase{1023, 31}, SCase{1024, 32},
                           SCase{32761, 181}, SCase{32767, 181}, SCase{-5, 0}}) {
        EXPECT_EQ(VolumeSlider(c.nVolume), c.nSlider) << c.nVolume;
    }
    EXPECT_EQ(SliderVolume(32), 1024);
    EXPECT_EQ(SliderVolume(500), 32761);
    EXPECT_EQ(SliderVolume(-1), 0);
}

// For 16-bit sound the maximum is never below 1024, and 255 still fits 1024 while 256 needs 2048.
// In every case the tick is a sixteenth of the maximum. An 8-bit sound found at 1000 gets a
// maximum of 64.
TEST(SoundVolumeValues, SilenceSliderFollowsTheFoundLevel) {
    struct SCase {
        bool b16Bit;
        int32_t nFound;
        int nMax;
        int nTick;
    };
    for (const SCase& c :
         {SCase{true, 1000, 4096, 256}, SCase{true, 0, 1024, 64}, SCase{true, 255, 1024, 64},
          SCase{true, 256, 2048, 128}, SCase{false, 1000, 64, 4}, SCase{true, -7, 1024, 64}}) {
        const SSliderRange r = SilenceSlider(c.b16Bit, c.nFound);
        EXPECT_EQ(r.nMax, c.nMax) << c.nFound;
        EXPECT_EQ(r.nTick, c.nTick) << c.nFound;
    }
}

// Silence, blend and gain come back equal to what FrameWithSound stored in ParamC, ParamA and
// ParamD. The background volume becomes 1024, not the frame's 4096, and automatic gain stays as
// the user set it.
TEST(SoundVolumeValues, DefaultsResetToTheFoundLevelAndKeepAutomaticGain) {
    SSoundVolumeValues v = SoundVolumeValuesOf(FrameWithSound());
    v.nSilence = 3000;
    v.nBlend = 900;
    v.nVolumeSlider = 20;
    v.bAutoGain = true;
    v.bBackgroundSyncEnd = true;
    const SSoundVolumeValues d = SoundVolumeDefaults(v);
    EXPECT_EQ(d.nSilence, 1000);
    EXPECT_EQ(d.nBlend, 256);
    EXPECT_EQ(d.nVolumeSlider, 181);
    EXPECT_EQ(d.nBackgroundVolume, 1024);
    EXPECT_FALSE(d.bBackgroundSyncEnd);
    EXPECT_TRUE(d.bAutoGain);
    EXPECT_FLOAT_EQ(d.fGain, 1.5f);
}

}  // namespace
