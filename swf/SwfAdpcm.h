// The movie's own ADPCM: 2 to 5 bits per sample, a packet header (the sample itself and a step
// index per channel) every 4096 sample frames, codes of sign and magnitude packed most
// significant bit first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CSwfAdpcmEncoder {
public:
    static constexpr uint32_t kStereo = 1;
    static constexpr uint32_t k16Bit = 2;
    static constexpr uint32_t kPacketFrames = 4096;
    static constexpr int kMinCodeSize = 2;
    static constexpr int kMaxCodeSize = 5;

    // `flags`: kStereo, k16Bit (without it the input is unsigned 8-bit with 128 as silence);
    // bits 2 and 3 may carry the rate code, which the encoder does not use. The code size is held
    // to 2 ... 5 bits.
    CSwfAdpcmEncoder(uint32_t flags, int codeSize);

    // Encodes up to `frameCount` sample frames of interleaved little-endian samples; a buffer that
    // ends sooner encodes the whole frames it holds. May be called again with the samples that
    // follow.
    void Encode(std::span<const uint8_t> samples, uint32_t frameCount,
                std::vector<uint8_t>& output);
    // Ends the data: the bits still held go out in one last byte, its low bits zero.
    void Flush(std::vector<uint8_t>& output);

    uint32_t SampleFrames() const { return m_nFrames; }

private:
    struct SChannel {
        int32_t nPredicted = 0;
        int32_t nIndex = 0;
    };

    int Channels() const { return m_bStereo ? 2 : 1; }
    int32_t Sample(std::span<const uint8_t> samples, uint32_t frame, int channel) const;
    void StartPacket(std::span<const uint8_t> samples, uint32_t frame, uint32_t frames,
                     std::vector<uint8_t>& output);
    void EncodeSample(SChannel& channel, int32_t sample, std::vector<uint8_t>& output);
    void Put(uint32_t value, int count, std::vector<uint8_t>& output);

    bool m_bStereo;
    bool m_b16Bit;
    int m_nCodeSize;
    uint32_t m_nFrames = 0;
    SChannel m_channels[2];
    uint64_t m_nBits = 0;
    int m_nBitCount = 0;
};

// Scales the samples in place by `volume` / 32767 (0 ... 32767; 32767 leaves them alone),
// truncating toward zero; 8-bit samples are scaled about their midpoint 128.
void ScaleSoundVolume(std::span<uint8_t> samples, bool b16Bit, int volume);
