// Gives a frame the sound that was just recorded for it: the file, its noise profile, and either
// a single-frame sound or a sound synchronised over the frames that follow it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "project/model/DemoProject.h"
#include "sound/SoundProfile.h"

struct SRecordedFrameSound {
    std::string file;      // the stored sound's full name
    std::string relative;  // its name relative to the project's folder
    SSoundProfile profile;
    bool bSingleFrame = false;
    std::optional<int64_t> nLengthMs;
};

void AttachRecordedSound(CDemoProject& project, CFrameInfo& frame,
                         const SRecordedFrameSound& sound);
