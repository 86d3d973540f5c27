// Sounds decoded to what the mixer plays: interleaved stereo 16-bit samples at 44.1 kHz. ADPCM
// and uncompressed sounds are decoded here; MP3 goes through a decoder the host supplies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "player/Characters.h"

inline constexpr int kMixRate = 44100;

struct SPcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Decodes a run of whole MP3 frames, in order, into `out`; false when it cannot.
using FMp3Decoder = std::function<bool(std::span<const uint8_t> frames, SPcm& out)>;

// Decodes the movie's ADPCM bit stream, appending at most `maxFrames` sample frames
// (interleaved when stereo) to `out`. Stops quietly where the data ends.
void DecodeAdpcm(std::span<const uint8_t> data, bool stereo, uint32_t maxFrames,
                 std::vector<int16_t>& out);

// Converts to stereo at 44.1 kHz (a mono sound goes to both sides).
std::vector<int16_t> ToMixFormat(const SPcm& pcm);

// A DefineSound's samples in the mix format; false with `why` when it cannot be decoded.
bool DecodeSound(const SSound& sound, const FMp3Decoder& mp3, std::vector<int16_t>& out,
                 std::string& why);

struct SDecodedStream {
    std::vector<int16_t> samples;  // the mix format
    // The sample frame each block starts at, by the 0-based frame that holds it.
    std::map<uint16_t, size_t> starts;

    // Where the stream stands when `frame` shows: its own block's start, else the next one's.
    size_t StartOf(int frame) const;
};

// A timeline's streamed sound decoded whole. `frameRate` tells the length of the ADPCM blocks
// (the last byte of a block may hold padding bits that look like samples).
bool DecodeStream(const SSoundStream& stream, double frameRate, const FMp3Decoder& mp3,
                  SDecodedStream& out, std::string& why);
