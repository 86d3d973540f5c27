/*
 * Translates between a frame record's sound fields and the SSoundVolumeValues the sound dialogs
 * edit. The volume becomes a slider position by square root and returns by squaring.
 * SoundVolumeValuesOf reads a frame, ApplySoundVolumeValues compares and writes back, and
 * SoundVolumeDefaults resets a set of values.
 */
#include "editor/SoundVolumeValues.h"

#include <algorithm>
#include <cmath>

int VolumeSlider(int32_t nVolume) {
    // The square root is truncated: 32767 gives 181, 100 gives 10 and 99 gives 9. Negative volumes
    // give 0.
    return static_cast<int>(std::sqrt(static_cast<double>(std::max(nVolume, 0))));
}

int32_t SliderVolume(int nSlider) {
    // The position is clamped to 0 ... 181, so the volume is at most 32761.
    const int n = std::clamp(nSlider, 0, kVolumeSlider.nMax);
    return n * n;
}

SSliderRange SilenceSlider(bool b16Bit, int32_t nFoundSilence) {
    if (!b16Bit) {
        // Sound that is not 16-bit gets a fixed range of 64 in ticks of 4.
        return {64, 4};
    }
    // A found silence level of 300 gives 300 / 256 + 1 = 2 steps, so a maximum of 2048 with ticks
    // of 128. A level of 0 or below gives 1024 and 64.
    const int nSteps = std::max(nFoundSilence, 0) / 256 + 1;
    return {nSteps * 1024, nSteps * 64};
}

SSoundVolumeValues SoundVolumeValuesOf(const CFrameRecord& frame) {
    SSoundVolumeValues v;
    v.nBlend = frame.m_nSoundParamA;
    v.nSilence = frame.m_nSoundParamB;
    v.nFoundSilence = frame.m_nSoundParamC;
    v.nVolumeSlider = VolumeSlider(frame.m_nSoundVolume);
    v.fGain = frame.m_fSoundParamD;
    v.nZeroOffset = frame.m_nSoundParamE;
    v.bAutoGain = frame.m_bAutoGain != 0;
    v.nBackgroundVolume = frame.m_nBackgroundVolume;
    v.bBackgroundSyncEnd = frame.m_bBackgroundSyncEnd != 0;
    return v;
}

bool ApplySoundVolumeValues(CFrameRecord& frame, const SSoundVolumeValues& values) {
    // The frame is compared after reading it back into values, so a volume whose square root
    // truncates to the same slider counts as unchanged and is not rewritten.
    if (SoundVolumeValuesOf(frame) == values) {
        return false;
    }
    frame.m_nSoundParamA = values.nBlend;
    frame.m_nSoundParamB = values.nSilence;
    frame.m_nSoundParamC = values.nFoundSilence;
    frame.m_nSoundVolume = SliderVolume(values.nVolumeSlider);
    frame.m_fSoundParamD = values.fGain;
    frame.m_nSoundParamE = values.nZeroOffset;
    frame.m_bAutoGain = values.bAutoGain ? 1 : 0;
    frame.m_nBackgroundVolume = values.nBackgroundVolume;
    frame.m_bBackgroundSyncEnd = values.bBackgroundSyncEnd ? 1 : 0;
    return true;
}

SSoundVolumeValues SoundVolumeDefaults(const SSoundVolumeValues& values) {
    // The copy keeps fGain, nZeroOffset, nFoundSilence and bAutoGain from `values`.
    SSoundVolumeValues v = values;
    v.nSilence = values.nFoundSilence;
    v.nBlend = 256;
    v.nVolumeSlider = kVolumeSlider.nMax;
    v.nBackgroundVolume = 1024;
    v.bBackgroundSyncEnd = false;
    return v;
}
