// A sound that frames start: the whole sound ADPCM-encoded into one DefineSound, defined with the
// first frame it is added to and started by a StartSound in every frame it is added to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/SwfObject.h"
#include "swf/SwfSoundTags.h"

class CSwfEventSound : public CSwfObject {
public:
    // `pcm`: interleaved little-endian samples, 16-bit or unsigned 8-bit; a trailing part of a
    // sample frame is ignored. `volume` 0 ... 32767 scales them first (32767 = unchanged);
    // `codeSize` is 2 to 5 bits per sample.
    CSwfEventSound(std::vector<uint8_t> pcm, uint8_t rateCode, bool b16Bit, bool bStereo,
                   int codeSize, int volume);

    // False when there were no samples: the sound adds nothing to any frame.
    bool IsValid() const { return m_pDefinition != nullptr || m_bDefined; }
    uint32_t SampleFrames() const { return m_nSampleFrames; }
    uint32_t EncodedBytes() const { return m_nEncodedBytes; }

    // Defines the sound with the first call; then, unless define-only, starts it.
    void AddToFrame(CSwfTagList& frame, CSwfMovie& movie) override;
    // Stops the sound if it is playing (a StartSound that only stops). A sound not yet defined
    // adds nothing.
    void RemoveFromFrame(CSwfTagList& frame, CSwfMovie& movie) override;

private:
    std::unique_ptr<CSwfDefineSound> m_pDefinition;
    uint32_t m_nSampleFrames = 0;
    uint32_t m_nEncodedBytes = 0;
};
