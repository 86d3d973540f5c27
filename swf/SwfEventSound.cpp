/*
 * Builds an event sound. The constructor scales and ADPCM-encodes all the PCM at once into a
 * DefineSound. AddToFrame hands that definition to the first frame it is called for and adds a
 * StartSound to each frame. RemoveFromFrame adds a StartSound that only stops the sound.
 */
#include "swf/SwfEventSound.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "swf/SwfAdpcm.h"
#include "swf/SwfTagList.h"

CSwfEventSound::CSwfEventSound(std::vector<uint8_t> pcm, uint8_t rateCode, bool b16Bit,
                               bool bStereo, int codeSize, int volume) {
    const size_t frameBytes = size_t(bStereo ? 2 : 1) * (b16Bit ? 2 : 1);
    // Held to the 32-bit frame counters of the encoder and the sound format. An input without one
    // whole frame leaves m_pDefinition null, so IsValid() is false.
    const size_t frames = std::min<size_t>(pcm.size() / frameBytes, UINT32_MAX);
    if (frames == 0) {
        return;
    }
    // Only whole frames are scaled; a trailing partial frame is neither scaled nor encoded.
    ScaleSoundVolume(std::span(pcm).first(frames * frameBytes), b16Bit, volume);
    const uint32_t flags =
        (bStereo ? CSwfAdpcmEncoder::kStereo : 0u) | (b16Bit ? CSwfAdpcmEncoder::k16Bit : 0u);
    CSwfAdpcmEncoder encoder(flags, codeSize);
    std::vector<uint8_t> data;
    encoder.Encode(pcm, uint32_t(frames), data);
    encoder.Flush(data);
    m_nSampleFrames = uint32_t(frames);
    m_nEncodedBytes = uint32_t(data.size());
    SSwfSoundFormat format;
    format.m_nCompression = kSwfSoundAdpcm;
    // Only the rate code's low 2 bits are kept.
    format.m_nRateCode = rateCode & 3u;
    // ADPCM data always decodes to 16-bit samples.
    format.m_b16Bit = true;
    format.m_bStereo = bStereo;
    format.m_nSampleCount = m_nSampleFrames;
    m_pDefinition = std::make_unique<CSwfDefineSound>(format, std::move(data));
}

void CSwfEventSound::AddToFrame(CSwfTagList& frame, CSwfMovie& movie) {
    if (!IsValid()) {
        return;
    }
    // Once the definition has moved into the frame, m_pDefinition is null, and IsValid() then
    // relies on m_bDefined.
    if (!m_bDefined) {
        TakeCharacterId(*m_pDefinition, movie);
        frame.Add(std::move(m_pDefinition));
        m_bDefined = true;
    }
    if (!m_bDefineOnly) {
        frame.Add(std::make_unique<CSwfStartSound>(uint16_t(m_nCharacterId), SSwfSoundInfo{}));
    }
}

void CSwfEventSound::RemoveFromFrame(CSwfTagList& frame, CSwfMovie&) {
    if (!m_bDefined) {
        return;
    }
    SSwfSoundInfo stop;
    stop.m_bSyncStop = true;
    frame.Add(std::make_unique<CSwfStartSound>(uint16_t(m_nCharacterId), stop));
}
