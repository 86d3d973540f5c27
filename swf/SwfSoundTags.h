// The sound tags: a whole sound as a character (DefineSound), starting or stopping it in a frame
// (StartSound), and a streamed sound declared once (SoundStreamHead) and delivered frame by frame
// (SoundStreamBlock).
#pragma once

#include <cstdint>
#include <vector>

#include "swf/SwfTag.h"

inline constexpr uint8_t kSwfSoundAdpcm = 1;
inline constexpr uint8_t kSwfSoundMp3 = 2;

struct SSwfSoundFormat {
    uint8_t m_nCompression = kSwfSoundAdpcm;
    uint8_t m_nRateCode = 0;  // 0 = 5.5 kHz, 1 = 11 kHz, 2 = 22 kHz, 3 = 44 kHz
    bool m_b16Bit = true;
    bool m_bStereo = false;
    uint32_t m_nSampleCount = 0;  // sample frames: one sample per channel
};

class CSwfDefineSound : public CSwfCharacterTag {
public:
    // `data` is the sound in the format's compression.
    CSwfDefineSound(const SSwfSoundFormat& format, std::vector<uint8_t> data)
        : m_format(format), m_data(std::move(data)) {}
    void Write(CSwfBitWriter& writer) override;

    const SSwfSoundFormat& Format() const { return m_format; }
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    SSwfSoundFormat m_format;
    std::vector<uint8_t> m_data;
};

// How a StartSound treats the sound. Envelopes, loops and in and out points are not used.
struct SSwfSoundInfo {
    bool m_bSyncStop = false;        // stops the sound instead of starting it
    bool m_bSyncNoMultiple = false;  // does not start the sound while it is already playing
};

class CSwfStartSound : public CSwfTag {
public:
    CSwfStartSound(uint16_t soundId, SSwfSoundInfo info) : m_nSoundId(soundId), m_info(info) {}
    void Write(CSwfBitWriter& writer) override;

private:
    uint16_t m_nSoundId;
    SSwfSoundInfo m_info;
};

// The stream's data always decodes to 16-bit samples, whatever the format says of its input.
class CSwfSoundStreamHead : public CSwfTag {
public:
    CSwfSoundStreamHead(const SSwfSoundFormat& format, uint16_t samplesPerBlock)
        : m_format(format), m_nSamplesPerBlock(samplesPerBlock) {}
    void Write(CSwfBitWriter& writer) override;

private:
    SSwfSoundFormat m_format;
    uint16_t m_nSamplesPerBlock;
};

class CSwfSoundStreamBlock : public CSwfTag {
public:
    explicit CSwfSoundStreamBlock(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    void Write(CSwfBitWriter& writer) override;

private:
    std::vector<uint8_t> m_bytes;
};
