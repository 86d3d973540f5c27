// What follows when a recorded sound reaches its file: the stale cleaned copy and profile beside
// it go, the sound is analysed (and cleaned of noise into "_denoise.wav"), and the profile is
// written to "_denoise.dat".
#pragma once

#include <optional>
#include <string>

#include "sound/NoiseReducer.h"
#include "sound/SoundProfile.h"

// The profile the sound now has (A = 256, B = C = the silence level, D = the gain, E = the zero
// offset); nothing, with `why`, when the analysis failed, which leaves no cleaned copy and no
// profile. Normalising without noise removal writes a cleaned copy without samples, so that the
// gain is applied wherever the sound is played.
std::optional<SSoundProfile> AnalyseRecordedSound(const std::string& sound,
                                                  const SAnalysisOptions& options,
                                                  const AnalysisProgressFn& progress,
                                                  std::string& why);
