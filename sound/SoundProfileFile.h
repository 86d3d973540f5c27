// The profile file beside a sound ("_denoise.dat"): the five values of its noise profile as text,
// one a line, in the order A, C, B, D, E.
#pragma once

#include <optional>
#include <string>

#include "sound/SoundProfile.h"

// Nothing when the file cannot be read or does not hold the five values.
std::optional<SSoundProfile> ReadSoundProfileFile(const std::string& path);
// Writes through a temporary name and a rename, so that a failed write leaves no half file.
bool WriteSoundProfileFile(const std::string& path, const SSoundProfile& profile);
