/*
 * Encodes PCM samples into the movie's ADPCM bitstream. Encode turns each interleaved sample into
 * a signed 16-bit value. At every kPacketFrames-th frame, counted across calls in m_nFrames, it
 * writes a packet header through StartPacket; all other frames go through EncodeSample, which
 * updates each channel's predicted value and step index. Every field passes through Put, which
 * packs bits most significant first into whole bytes. Flush must follow the last Encode to emit
 * the partial final byte.
 */
#include "swf/SwfAdpcm.h"

#include <algorithm>
#include <cstdlib>

#include "platform/AdpcmSteps.h"

namespace {

constexpr int kMaxStepIndex = kAdpcmStepCount - 1;
// A packet's first step index is chosen among these and written in 6 bits.
constexpr int kLastPacketIndex = 62;
constexpr int kPacketIndexBits = 6;

// Index adjustments by the magnitude bits of a code, for code sizes 2 to 5.
constexpr int kIndex2[] = {-1, 2};
constexpr int kIndex3[] = {-1, -1, 2, 4};
constexpr int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
// Indexed by code size minus kMinCodeSize, then by the code's magnitude bits; a table for size n
// has 2^(n-1) entries.
constexpr const int* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

}  // namespace

CSwfAdpcmEncoder::CSwfAdpcmEncoder(uint32_t flags, int codeSize)
    : m_bStereo((flags & kStereo) != 0),
      m_b16Bit((flags & k16Bit) != 0),
      m_nCodeSize(std::clamp(codeSize, kMinCodeSize, kMaxCodeSize)) {}

int32_t CSwfAdpcmEncoder::Sample(std::span<const uint8_t> samples, uint32_t frame,
                                 int channel) const {
    // Position of the sample in the interleaved data: frame 3, channel 1 of a stereo stream is
    // value 7, read from bytes 14 and 15 when 16-bit.
    const size_t value = size_t(frame) * Channels() + channel;
    if (m_b16Bit) {
        return int16_t(samples[value * 2] | samples[value * 2 + 1] << 8);
    }
    // Moves 8-bit silence (128) to 0 and scales to the 16-bit range: 0 becomes -32768 and 255
    // becomes 32512.
    return (int32_t(samples[value]) - 128) * 256;
}

void CSwfAdpcmEncoder::StartPacket(std::span<const uint8_t> samples, uint32_t frame,
                                   uint32_t frames, std::vector<uint8_t>& output) {
    for (int c = 0; c < Channels(); ++c) {
        const int32_t sample = Sample(samples, frame, c);
        // The last frame of the data has no successor; it starts with the smallest step.
        const int32_t next = frame + 1 < frames ? Sample(samples, frame + 1, c) : sample;
        const int32_t diff = std::abs(next - sample);
        int index = 0;
        // Picks the first step not below the jump to the next sample. Past kLastPacketIndex the
        // loop stops, so the index is at most 63, the largest 6-bit value.
        while (index <= kLastPacketIndex && kAdpcmSteps[index] < diff) {
            ++index;
        }
        // The header carries the sample's low 16 bits exactly, and the channel predicts from this
        // very sample, so the header frame itself needs no code.
        Put(uint32_t(sample) & 0xFFFF, 16, output);
        Put(uint32_t(index), kPacketIndexBits, output);
        m_channels[c] = {sample, index};
    }
}

void CSwfAdpcmEncoder::EncodeSample(SChannel& channel, int32_t sample,
                                    std::vector<uint8_t>& output) {
    // The top bit of a code is the sign and the rest is magnitude; for code size 4, the sign is 8
    // and the magnitude bits are 4, 2 and 1.
    const uint32_t sign = 1u << (m_nCodeSize - 1);
    int32_t d = sample - channel.nPredicted;
    uint32_t code = 0;
    if (d < 0) {
        code = sign;
        d = -d;
    }
    int32_t step = kAdpcmSteps[channel.nIndex];
    int32_t sum = 0;
    // Successive approximation that halves the step for each bit. With size 4, step 16 and
    // difference 27: bit 4 is set (sum 16, d 11), bit 2 is set (sum 24, d 3), bit 1 is clear, and
    // step is left at 2.
    for (uint32_t bit = sign >> 1; bit != 0; bit >>= 1) {
        if (d >= step) {
            code |= bit;
            sum += step;
            d -= step;
        }
        step >>= 1;
    }
    // Adds the last halved step, putting the reconstruction mid-interval; in the example, sum
    // becomes 26 and the code is 6.
    sum += step;
    // The prediction follows the value rebuilt from the code rather than the input sample, so
    // quantisation error does not build up.
    channel.nPredicted = std::clamp(
        (code & sign) != 0 ? channel.nPredicted - sum : channel.nPredicted + sum, -32768, 32767);
    const int* adjust = kIndexTables[m_nCodeSize - kMinCodeSize];
    // In the example, magnitude 6 with size 4 adds kIndex4[6] = 6 to the index, clamped to the
    // step table.
    channel.nIndex = std::clamp(channel.nIndex + adjust[code & (sign - 1)], 0, kMaxStepIndex);
    Put(code, m_nCodeSize, output);
}

void CSwfAdpcmEncoder::Encode(std::span<const uint8_t> samples, uint32_t frameCount,
                              std::vector<uint8_t>& output) {
    const size_t frameBytes = size_t(Channels()) * (m_b16Bit ? 2 : 1);
    const uint32_t frames = uint32_t(std::min<size_t>(frameCount, samples.size() / frameBytes));
    // The 2-bit code-size field is written once, ahead of the whole stream, not ahead of each
    // call's data.
    if (m_nFrames == 0 && frames > 0) {
        Put(uint32_t(m_nCodeSize - kMinCodeSize), 2, output);
    }
    for (uint32_t f = 0; f < frames; ++f) {
        // Packets continue across calls because m_nFrames persists; StartPacket only looks ahead
        // within this call's buffer, though.
        if (m_nFrames++ % kPacketFrames == 0) {
            StartPacket(samples, f, frames, output);
            continue;
        }
        for (int c = 0; c < Channels(); ++c) {
            EncodeSample(m_channels[c], Sample(samples, f, c), output);
        }
    }
}

void CSwfAdpcmEncoder::Put(uint32_t value, int count, std::vector<uint8_t>& output) {
    // Fewer than 8 bits are pending between calls. `value` is masked to `count` bits, and count is
    // at most 16 here.
    m_nBits = m_nBits << count | (value & ((1u << count) - 1));
    m_nBitCount += count;
    while (m_nBitCount >= 8) {
        m_nBitCount -= 8;
        output.push_back(uint8_t(m_nBits >> m_nBitCount));
    }
    // Keeps only the bits not yet written out.
    m_nBits &= (uint64_t{1} << m_nBitCount) - 1;
}

void CSwfAdpcmEncoder::Flush(std::vector<uint8_t>& output) {
    if (m_nBitCount > 0) {
        // Left-aligns the leftover bits so the unused low bits are zero.
        output.push_back(uint8_t(m_nBits << (8 - m_nBitCount)));
        m_nBits = 0;
        m_nBitCount = 0;
    }
}

void ScaleSoundVolume(std::span<uint8_t> samples, bool b16Bit, int volume) {
    volume = std::clamp(volume, 0, 32767);
    if (volume == 32767) {
        return;
    }
    if (!b16Bit) {
        for (uint8_t& b : samples) {
            b = uint8_t(128 + (int32_t(b) - 128) * volume / 32767);
        }
        return;
    }
    // With 16-bit samples, an odd trailing byte is left untouched.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const int32_t s = int16_t(samples[i] | samples[i + 1] << 8) * volume / 32767;
        samples[i] = uint8_t(s & 0xFF);
        samples[i + 1] = uint8_t((s >> 8) & 0xFF);
    }
}
