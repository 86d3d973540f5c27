// The movie's streamed sound: declared once by a SoundStreamHead and delivered as one
// SoundStreamBlock per frame, from PCM encoded block by block as ADPCM or from the frames of an
// MP3 file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/SwfObject.h"
#include "swf/SwfSoundTags.h"

// Where a stream's blocks come from. Every request for a block that is not silent moves on.
class ISwfStreamSource {
public:
    virtual ~ISwfStreamSource() = default;
    // The next block of `samplesPerBlock` sample frames; empty when the sound has ended.
    virtual std::vector<uint8_t> NextBlock(uint32_t samplesPerBlock, bool silent) = 0;
    // The format the stream head declares.
    virtual const SSwfSoundFormat& Format() const = 0;
};

// Interleaved 16-bit PCM encoded as ADPCM, each block on its own with its own packet header.
class CSwfAdpcmStreamSource : public ISwfStreamSource {
public:
    // `pcm`: little-endian 16-bit samples, interleaved when stereo; `volume` 0 ... 32767 scales
    // every block (32767 = unchanged).
    CSwfAdpcmStreamSource(std::vector<uint8_t> pcm, uint8_t rateCode, bool bStereo, int codeSize,
                          int volume);
    // A silent request encodes silence of the block's length and neither moves on nor changes
    // the stored samples.
    std::vector<uint8_t> NextBlock(uint32_t samplesPerBlock, bool silent) override;
    const SSwfSoundFormat& Format() const override { return m_format; }

private:
    std::vector<uint8_t> m_pcm;
    SSwfSoundFormat m_format;
    int m_nCodeSize;
    int m_nVolume;
    uint64_t m_nNextFrame = 0;
};

// One MPEG audio frame header, read big-endian.
struct SMp3FrameHeader {
    int nVersion = 1;  // 1, 2, or 25 for 2.5
    int nLayer = 3;
    int nBitrateKbps = 0;
    int nSampleRate = 0;
    bool bPadding = false;
    bool bStereo = false;

    // Sample frames the frame decodes to: 1152 for MPEG-1 Layer III, 576 for MPEG-2 and 2.5.
    uint32_t SamplesPerFrame() const;
    // The frame's length in bytes, header included.
    uint32_t FrameBytes() const;
};

// Nothing when the four bytes are no frame header: no sync, a reserved version or layer, a free
// or bad bitrate (index 0 or 15) or a reserved sample rate (index 3).
std::optional<SMp3FrameHeader> ParseMp3FrameHeader(uint32_t header);

// The frames of an MP3 file, handed out so that each block holds the frames whose samples fall
// into it. A leading ID3v2 tag is skipped by its stored size.
class CSwfMp3StreamSource : public ISwfStreamSource {
public:
    // `bTemporary`: the file is deleted once the stream has read it all or goes away.
    CSwfMp3StreamSource(std::string path, bool bTemporary);
    ~CSwfMp3StreamSource() override;
    CSwfMp3StreamSource(const CSwfMp3StreamSource&) = delete;
    CSwfMp3StreamSource& operator=(const CSwfMp3StreamSource&) = delete;

    // True when the file starts (after an ID3v2 tag) with a valid frame.
    bool IsValid() const { return m_bValid; }
    // The block: u16 sample count, s16 seek samples, the frames. MP3 frames cannot be silenced:
    // a silent request is an ordinary one.
    std::vector<uint8_t> NextBlock(uint32_t samplesPerBlock, bool silent) override;
    const SSwfSoundFormat& Format() const override { return m_format; }
    uint32_t SamplesPerFrame() const { return m_nFrameSamples; }

private:
    bool ReadFrame(std::vector<uint8_t>& out);
    void Close();

    std::string m_path;
    bool m_bTemporary;
    std::FILE* m_pFile = nullptr;
    bool m_bValid = false;
    bool m_bStarted = false;
    bool m_bFinished = false;
    SSwfSoundFormat m_format;
    uint32_t m_nFrameSamples = 1152;
    int64_t m_nRemainder = 0;
};

// The streamed sound of one timeline: its head goes into the first frame it is added to.
class CSwfSoundStream : public CSwfObject {
public:
    // Blocks follow the movie's frames: `frameRate` frames per second at the source's rate.
    CSwfSoundStream(std::unique_ptr<ISwfStreamSource> source, double frameRate);

    // Appends the SoundStreamHead once.
    void AddToFrame(CSwfTagList& frame, CSwfMovie& movie) override;
    // The bytes of the next frame's block. Blocks hold whole sample frames and take turns in
    // size so that they never drift from the frames: block i ends at sample i x rate / fps.
    std::vector<uint8_t> NextBlock(bool silent = false);
    double SamplesPerFrame() const { return m_fSamplesPerFrame; }

private:
    std::unique_ptr<ISwfStreamSource> m_pSource;
    double m_fSamplesPerFrame;
    uint64_t m_nBlocks = 0;
    bool m_bHeadEmitted = false;
};

// One frame's block of a stream, taken from the stream when it is made.
class CSwfStreamBlockObject : public CSwfObject {
public:
    CSwfStreamBlockObject(CSwfSoundStream& stream, bool silent = false);
    bool IsEmpty() const { return m_pBlock == nullptr; }
    // Appends the block once; an empty block adds no tag.
    void AddToFrame(CSwfTagList& frame, CSwfMovie& movie) override;

private:
    std::unique_ptr<CSwfSoundStreamBlock> m_pBlock;
};
