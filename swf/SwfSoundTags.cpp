/*
 * Serializes the four sound tags. Each Write builds its body in a separate CSwfBitWriter and
 * passes it, with the tag's code, to WriteRecord.
 */
#include "swf/SwfSoundTags.h"

#include "swf/SwfBitWriter.h"

namespace {

constexpr uint16_t kCodeDefineSound = 14;
constexpr uint16_t kCodeStartSound = 15;
constexpr uint16_t kCodeSoundStreamHead = 18;
constexpr uint16_t kCodeSoundStreamBlock = 19;

// Fills one byte in write order: 4 bits of compression, 2 of rate, then the sample-size bit and
// the stereo bit.
void WriteFormatBits(CSwfBitWriter& body, uint8_t compression, uint8_t rateCode, bool b16Bit,
                     bool bStereo) {
    body.WriteBits(compression, 4);
    body.WriteBits(rateCode, 2);
    body.WriteBits(b16Bit ? 1 : 0, 1);
    body.WriteBits(bStereo ? 1 : 0, 1);
}

}  // namespace

void CSwfDefineSound::Write(CSwfBitWriter& writer) {
    CSwfBitWriter body;
    body.WriteU16(m_nCharacterId);
    WriteFormatBits(body, m_format.m_nCompression, m_format.m_nRateCode, m_format.m_b16Bit,
                    m_format.m_bStereo);
    body.WriteU32(m_format.m_nSampleCount);
    if (!m_data.empty()) {
        body.AddBlock(m_data.data(), uint32_t(m_data.size()));
    }
    WriteRecord(writer, kCodeDefineSound, body);
}

void CSwfStartSound::Write(CSwfBitWriter& writer) {
    CSwfBitWriter body;
    body.WriteU16(m_nSoundId);
    // Two reserved bits, syncStop, syncNoMultiple, then the four flags of the unused fields.
    body.WriteU8((m_info.m_bSyncStop ? 0x20u : 0u) | (m_info.m_bSyncNoMultiple ? 0x10u : 0u));
    WriteRecord(writer, kCodeStartSound, body);
}

void CSwfSoundStreamHead::Write(CSwfBitWriter& writer) {
    CSwfBitWriter body;
    // The playback byte, with the top four bits zero: code 3, 16-bit and stereo gives 12 + 2 + 1 =
    // 15.
    body.WriteU8((m_format.m_nRateCode & 3u) * 4u + (m_format.m_b16Bit ? 2u : 0u) +
                 (m_format.m_bStereo ? 1u : 0u));
    WriteFormatBits(body, m_format.m_nCompression, m_format.m_nRateCode, true, m_format.m_bStereo);
    body.WriteU16(m_nSamplesPerBlock);
    if (m_format.m_nCompression == kSwfSoundMp3) {
        body.WriteU16(0);  // latency seek
    }
    WriteRecord(writer, kCodeSoundStreamHead, body);
}

void CSwfSoundStreamBlock::Write(CSwfBitWriter& writer) {
    CSwfBitWriter body;
    // Empty data still writes the record, with no body bytes after the header fields.
    if (!m_bytes.empty()) {
        body.AddBlock(m_bytes.data(), uint32_t(m_bytes.size()));
    }
    WriteRecord(writer, kCodeSoundStreamBlock, body);
}
