// A narration recorded with the screen, joined to the project the recording became: stored as
// "NAME_frame1.wav" beside the project and given to its first frame. Also finds and repairs the
// narration that a recording killed before it was saved left behind, for recovery.
#pragma once

#include <optional>
#include <string>

#include "platform/Prompter.h"
#include "project/model/DemoProject.h"
#include "sound/NoiseReducer.h"
#include "sound/SoundProfile.h"

// The name a screen narration is stored under: the project's folder and name + "_frame1.wav".
std::string ScreenNarrationName(const std::string& project);

// Makes the stored narration `target` the first frame's sound, synchronised over the frames
// that follow, with the profile its analysis gave.
void GiveFirstFrameNarration(CDemoProject& project, const std::string& target,
                             const SSoundProfile& profile);

// Opens `project`, moves `wav` to ScreenNarrationName(project), analyses it, gives it to the
// first frame and saves the project. False, with `why`, when any step fails; `wav` stays where
// it was when it could not be moved.
bool StoreScreenNarration(const std::string& wav, const std::string& project,
                          const SAnalysisOptions& options, IPrompter& prompter, std::string& why);

// The narration left beside a capture file: the "WAV*.tmp" file in the same folder, not held by
// a running recording, last written closest to the capture file (within 10 seconds).
std::optional<std::string> FindLeftoverNarration(const std::string& capturePath);

// Completes the header of a narration file that was never finished: its sizes are taken from
// the file's length. False when the file does not begin with a narration's header.
bool RepairNarrationFile(const std::string& path);
