// The desktop's MP3 decoder for the player, over FFmpeg's decoding library.
#pragma once

#include <cstdint>
#include <span>

#include "player/SoundDecoding.h"

// Decodes a run of MP3 frames to 16-bit PCM at their own rate and channel count; false when
// nothing could be decoded.
bool DecodeMp3Frames(std::span<const uint8_t> frames, SPcm& out);
