// A published movie heard through the own player, kept apart from the publish headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kHeardRate = 44100;

struct SHeard {
    std::vector<int16_t> stereo;  // every frame's sound in turn, 44.1 kHz stereo
    std::vector<std::string> messages;
    // The 0-based frame of the main timeline whose tags start the first event sound; -1 when
    // none does.
    int firstSoundStart = -1;
};

// Plays every frame of the movie once with sound on, MP3 decoded as the desktop does.
SHeard Hear(const std::string& movie);
