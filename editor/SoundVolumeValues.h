// The values the frame's sound dialogs show and change: the profile, the volume as its slider
// position, automatic gain and the background settings, with the sliders' ranges.
#pragma once

#include <cstdint>

#include "project/model/FrameInfo.h"

struct SSoundVolumeValues {
    int32_t nBlend = 256;       // A: the unprocessed share, out of 1024
    int32_t nSilence = 0;       // B: the noise gate's threshold
    int32_t nFoundSilence = 0;  // C: the silence level the analysis found
    int nVolumeSlider = 181;    // the volume is the square of this
    float fGain = 1.0f;         // D
    int32_t nZeroOffset = 0;    // E
    bool bAutoGain = false;
    int32_t nBackgroundVolume = 1024;
    bool bBackgroundSyncEnd = false;

    bool operator==(const SSoundVolumeValues&) const = default;
};

struct SSliderRange {
    int nMax = 0;
    int nTick = 0;
};

inline constexpr SSliderRange kVolumeSlider{181, 11};
inline constexpr SSliderRange kNoiseSlider{1024, 64};
inline constexpr SSliderRange kBackgroundSlider{181, 11};

// The slider position of a volume 0 ... 32767, and the volume of a position.
int VolumeSlider(int32_t nVolume);
int32_t SliderVolume(int nSlider);

// The "Silence" slider: in steps of the found silence level for 16-bit sound, 0 ... 64 else.
SSliderRange SilenceSlider(bool b16Bit, int32_t nFoundSilence);

SSoundVolumeValues SoundVolumeValuesOf(const CFrameRecord& frame);

// Writes `values` into `frame` when any of them differs from the frame's (the volume compared
// by its slider position); the volume then becomes the square of the slider, so 32767 becomes
// 32761. Unchanged values leave the frame alone. True when the frame changed.
bool ApplySoundVolumeValues(CFrameRecord& frame, const SSoundVolumeValues& values);

// "Defaults": the found silence level, the blend 256, full volume and the background at 1024
// to the end; automatic gain stays.
SSoundVolumeValues SoundVolumeDefaults(const SSoundVolumeValues& values);
