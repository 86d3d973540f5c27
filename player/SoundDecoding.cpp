/*
 * Turns stored sounds into stereo 16-bit samples at kMixRate. DecodeSound() handles one whole
 * sound. DecodeStream() joins a timeline's per-frame blocks and records, for each frame, where its
 * samples start. Raw PCM is copied as stored, ADPCM is decoded packet by packet in DecodeAdpcm(),
 * and MP3 goes to the host's decoder. ToMixFormat() then resamples linearly and feeds mono to both
 * sides. On failure both entry points return false and put a reason in `why`.
 */
#include "player/SoundDecoding.h"

#include <algorithm>
#include <cmath>

#include "platform/AdpcmSteps.h"

namespace {

// Sample frames per ADPCM packet, counting the header's own sample.
constexpr uint32_t kPacketFrames = 4096;

// Step index changes by the magnitude bits of a code, for 2 to 5 bits per code.
constexpr int kIndex2[] = {-1, 2};
constexpr int kIndex3[] = {-1, -1, 2, 4};
constexpr int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Indexed by code size minus 2; each table has one entry per magnitude value of that code size.
constexpr const int* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

class CBitSource {
public:
    explicit CBitSource(std::span<const uint8_t> data) : m_data(data) {}
    bool Has(unsigned count) const { return m_nBit + count <= m_data.size() * 8; }
    uint32_t Take(unsigned count) {
        uint32_t v = 0;
        for (unsigned i = 0; i < count; ++i, ++m_nBit) {
            // Bits are taken most significant first within each byte.
            v = v << 1 | ((m_data[m_nBit / 8] >> (7 - m_nBit % 8)) & 1u);
        }
        return v;
    }
    size_t Left() const { return m_data.size() * 8 - m_nBit; }

private:
    std::span<const uint8_t> m_data;
    size_t m_nBit = 0;
};

struct SAdpcmChannel {
    int32_t predicted = 0;
    int index = 0;
};

uint32_t RateOf(uint32_t rate) {
    return rate == 5512 ? 5512 : rate;
}

// Little-endian (or unsigned 8-bit) samples as they are stored.
void DecodeRaw(std::span<const uint8_t> data, bool sixteenBit, std::vector<int16_t>& out) {
    if (sixteenBit) {
        // A trailing odd byte is ignored.
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            out.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
        }
    } else {
        for (const uint8_t b : data) {
            // Unsigned 8-bit samples centred on 128: 0 becomes -32768 and 255 becomes 32512.
            out.push_back(static_cast<int16_t>((b - 128) * 256));
        }
    }
}

// Sample frames of a block of `bits` ADPCM bits holding one or more packets.
uint64_t AdpcmFrames(size_t bits, int channels, int codeSize) {
    // The first two bits of a block give the code size and occur once per block, not once per
    // packet.
    if (bits < 2) {
        return 0;
    }
    bits -= 2;
    // A header is 22 bits per channel (a 16-bit sample and a 6-bit index); for mono 4-bit codes a
    // packet is 22 + 4095 x 4 = 16402 bits. A remainder that holds a whole header adds that
    // header's frame plus every complete code after it.
    const size_t header = 22u * static_cast<size_t>(channels);
    const size_t code = static_cast<size_t>(codeSize) * static_cast<size_t>(channels);
    const size_t packet = header + (kPacketFrames - 1) * code;
    uint64_t frames = (bits / packet) * kPacketFrames;
    const size_t rest = bits % packet;
    if (rest >= header) {
        frames += 1 + (rest - header) / code;
    }
    return frames;
}

}  // namespace

void DecodeAdpcm(std::span<const uint8_t> data, bool stereo, uint32_t maxFrames,
                 std::vector<int16_t>& out) {
    CBitSource in(data);
    if (!in.Has(2)) {
        return;
    }
    // Two bits give 2 to 5 bits per code; the top bit of a code is its sign and the rest is its
    // magnitude.
    const int codeSize = static_cast<int>(in.Take(2)) + 2;
    const int* adjust = kIndexTables[codeSize - 2];
    const uint32_t sign = 1u << (codeSize - 1);
    const int channels = stereo ? 2 : 1;
    SAdpcmChannel state[2];
    for (uint32_t frame = 0; frame < maxFrames; ++frame) {
        // Each packet starts with a header per channel: a sign-extended 16-bit sample, which is
        // also output, and a step index clamped to the table.
        if (frame % kPacketFrames == 0) {
            if (!in.Has(22u * static_cast<unsigned>(channels))) {
                return;
            }
            for (int c = 0; c < channels; ++c) {
                state[c].predicted = static_cast<int16_t>(in.Take(16));
                state[c].index = static_cast<int>(in.Take(6));
                state[c].index = std::min(state[c].index, kAdpcmStepCount - 1);
                out.push_back(static_cast<int16_t>(state[c].predicted));
            }
            continue;
        }
        if (!in.Has(static_cast<unsigned>(codeSize * channels))) {
            return;
        }
        for (int c = 0; c < channels; ++c) {
            SAdpcmChannel& ch = state[c];
            const uint32_t code = in.Take(static_cast<unsigned>(codeSize));
            int32_t step = kAdpcmSteps[ch.index];
            int32_t diff = 0;
            // Each magnitude bit adds a halving share of the step, and a final half-share rounds.
            // With a 4-bit code 0b0101 and step 16, this gives 16 + 4 + 2 = 22, added because the
            // sign bit is clear.
            for (uint32_t bit = sign >> 1; bit != 0; bit >>= 1) {
                if (code & bit) {
                    diff += step;
                }
                step >>= 1;
            }
            diff += step;
            ch.predicted = std::clamp(
                (code & sign) != 0 ? ch.predicted - diff : ch.predicted + diff, -32768, 32767);
            // The step index moves by the magnitude's table entry and stays inside the step table.
            ch.index = std::clamp(ch.index + adjust[code & (sign - 1)], 0, kAdpcmStepCount - 1);
            out.push_back(static_cast<int16_t>(ch.predicted));
        }
    }
}

std::vector<int16_t> ToMixFormat(const SPcm& pcm) {
    std::vector<int16_t> out;
    if (pcm.rate <= 0 || pcm.channels < 1) {
        return out;
    }
    const size_t channels = static_cast<size_t>(pcm.channels);
    const size_t frames = pcm.samples.size() / channels;
    if (frames == 0) {
        return out;
    }
    // Mono reads channel 0 for both sides; with more than two channels only the first two are
    // used.
    auto at = [&](size_t frame, size_t side) {
        return static_cast<double>(pcm.samples[frame * channels + std::min(side, channels - 1)]);
    };
    // Source frames per output frame; a source at half kMixRate has step 0.5 and comes out twice
    // as long.
    const double step = static_cast<double>(pcm.rate) / kMixRate;
    const auto outFrames = static_cast<size_t>(std::ceil(static_cast<double>(frames) / step));
    out.resize(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto f0 = std::min(static_cast<size_t>(pos), frames - 1);
        // The last source frame pairs with itself, so the tail holds its value instead of reading
        // past the end.
        const size_t f1 = std::min(f0 + 1, frames - 1);
        const double t = pos - static_cast<double>(f0);
        for (size_t side = 0; side < 2; ++side) {
            const double v = at(f0, side) + (at(f1, side) - at(f0, side)) * t;
            out[i * 2 + side] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

bool DecodeSound(const SSound& sound, const FMp3Decoder& mp3, std::vector<int16_t>& out,
                 std::string& why) {
    SPcm pcm;
    pcm.rate = static_cast<int>(RateOf(sound.rate));
    pcm.channels = sound.stereo ? 2 : 1;
    // The bound for raw and ADPCM output is sampleCount frames, times the number of channels.
    const size_t wanted =
        static_cast<size_t>(sound.sampleCount) * static_cast<size_t>(pcm.channels);
    switch (sound.format) {
        case 0:
        case 3:
            DecodeRaw(sound.data, sound.sixteenBit, pcm.samples);
            break;
        case 1:
            DecodeAdpcm(sound.data, sound.stereo, sound.sampleCount, pcm.samples);
            break;
        case 2: {
            if (!mp3) {
                why = "MP3 sound needs a decoder the host does not have";
                return false;
            }
            if (sound.data.size() < 2) {
                why = "an MP3 sound holds no frames";
                return false;
            }
            // The first two bytes hold a little-endian signed count of frames to drop from the
            // start of the decoded sound; a negative count drops none.
            const auto seek = static_cast<int16_t>(sound.data[0] | sound.data[1] << 8);
            if (!mp3(std::span(sound.data).subspan(2), pcm)) {
                why = "an MP3 sound cannot be decoded";
                return false;
            }
            const size_t skip = static_cast<size_t>(std::max<int>(seek, 0)) *
                                static_cast<size_t>(std::max(pcm.channels, 1));
            pcm.samples.erase(pcm.samples.begin(),
                              pcm.samples.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(skip, pcm.samples.size())));
            break;
        }
        default:
            why = "sound format " + std::to_string(sound.format) + " is not played";
            return false;
    }
    // Decoded MP3 is not cut to sampleCount.
    if (sound.format != 2 && pcm.samples.size() > wanted) {
        pcm.samples.resize(wanted);
    }
    out = ToMixFormat(pcm);
    return true;
}

size_t SDecodedStream::StartOf(int frame) const {
    // Finds the first recorded frame at or after `frame` and returns its start in mix-rate frames;
    // past the last record it returns the end of the samples.
    const auto it = starts.lower_bound(static_cast<uint16_t>(std::clamp(frame, 0, 65535)));
    return it == starts.end() ? samples.size() / 2 : it->second;
}

bool DecodeStream(const SSoundStream& stream, double frameRate, const FMp3Decoder& mp3,
                  SDecodedStream& out, std::string& why) {
    const int channels = stream.stereo ? 2 : 1;
    // Converts a source frame position into a mix-rate frame position.
    const double ratio = static_cast<double>(kMixRate) / RateOf(stream.rate);
    SPcm pcm;
    pcm.rate = static_cast<int>(RateOf(stream.rate));
    pcm.channels = channels;
    if (stream.format == 2) {
        if (!mp3) {
            why = "MP3 sound needs a decoder the host does not have";
            return false;
        }
        std::vector<uint8_t> frames;
        uint64_t at = 0;
        for (const auto& [frame, block] : stream.blocks) {
            // Each block's start is the source position before it. The block's first two bytes add
            // to that position, the next two are skipped, and the rest is joined so that one
            // decoder call sees the whole stream. Blocks under 4 bytes add nothing but still get a
            // start.
            out.starts[frame] = static_cast<size_t>(std::llround(static_cast<double>(at) * ratio));
            if (block.size() >= 4) {
                at += static_cast<uint32_t>(block[0] | block[1] << 8);
                frames.insert(frames.end(), block.begin() + 4, block.end());
            }
        }
        // A stream with no MP3 bytes succeeds with empty samples.
        if (!frames.empty() && !mp3(frames, pcm)) {
            why = "an MP3 sound stream cannot be decoded";
            return false;
        }
    } else if (stream.format == 1 || stream.format == 0 || stream.format == 3) {
        uint64_t index = 0;
        for (const auto& [frame, block] : stream.blocks) {
            const size_t before = pcm.samples.size();
            out.starts[frame] = static_cast<size_t>(
                std::llround(static_cast<double>(before / static_cast<size_t>(channels)) * ratio));
            if (stream.format != 1) {
                DecodeRaw(block, stream.sixteenBit, pcm.samples);
                continue;
            }
            // A block's last byte is padded; the bits of the padding can look like samples.
            // Blocks hold the samples of their frame, so the frame's length decides.
            uint64_t frames = block.empty() ? 0
                                            : AdpcmFrames(block.size() * 8, channels,
                                                          static_cast<int>(block[0] >> 6) + 2);
            if (frameRate > 0) {
                // Frame boundaries are floored so that lengths take turns; at 11025 Hz and 12 fps,
                // block 0 gets 918 frames and block 1 gets 1837 - 918 = 919.
                const auto end =
                    static_cast<uint64_t>(static_cast<double>(index + 1) * pcm.rate / frameRate);
                const auto begin =
                    static_cast<uint64_t>(static_cast<double>(index) * pcm.rate / frameRate);
                const uint64_t expected = end - begin;
                // Slack is 4 frames for mono and 2 for stereo. A count within it above the
                // expected length is cut to that length; a shorter count, or a much longer one, is
                // kept as the bits give it.
                const uint64_t slack = 7u / static_cast<unsigned>(2 * channels) + 1;
                if (expected <= frames && frames - expected <= slack) {
                    frames = expected;
                }
            }
            DecodeAdpcm(block, stream.stereo,
                        static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX)), pcm.samples);
            // index counts ADPCM blocks in map order, not frame numbers, so the expected lengths
            // follow the block's position.
            ++index;
        }
    } else {
        why = "sound format " + std::to_string(stream.format) + " is not played";
        return false;
    }
    // The joined source samples are resampled once, so block starts and samples share the same
    // mix-rate positions.
    out.samples = ToMixFormat(pcm);
    return true;
}
