/*
 * Produces the bytes of a streamed sound, one block per movie frame. CSwfSoundStream writes its
 * head on the first AddToFrame, and each later NextBlock works out how many samples the next frame
 * covers and asks its source for that many. The ADPCM source cuts slices from stored PCM and
 * encodes each slice on its own. The MP3 source reads whole Layer III frames from a file, keeping
 * a running count of samples still owed. A CSwfStreamBlockObject takes its block when it is
 * constructed, so blocks come out in the order those objects are made.
 */
#include "swf/SwfSoundStream.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "swf/SwfAdpcm.h"
#include "swf/SwfTagList.h"

namespace {

// Indexed by the two-bit rate code; this is where CSwfSoundStream gets the sample rate it divides
// by the frame rate.
constexpr int kSwfRates[4] = {5500, 11025, 22050, 44100};

// Sorts a real sample rate into one of the four codes, with cuts at 8000, 16000 and 32000: 8000
// gives 0, 11025 and 16000 give 1, 22050 and 24000 give 2, and 44100 and 48000 give 3.
uint8_t RateCodeOf(int rate) {
    if (rate <= 8000) {
        return 0;
    }
    if (rate <= 16000) {
        return 1;
    }
    return rate <= 32000 ? 2 : 3;
}

}  // namespace

CSwfAdpcmStreamSource::CSwfAdpcmStreamSource(std::vector<uint8_t> pcm, uint8_t rateCode,
                                             bool bStereo, int codeSize, int volume)
    : m_pcm(std::move(pcm)), m_nCodeSize(codeSize), m_nVolume(volume) {
    const size_t frameBytes = bStereo ? 4 : 2;
    // Drops a trailing partial sample frame so that every block copies whole frames: 10 stereo
    // bytes become 8.
    m_pcm.resize(m_pcm.size() - m_pcm.size() % frameBytes);
    m_format.m_nCompression = kSwfSoundAdpcm;
    m_format.m_nRateCode = rateCode & 3u;
    m_format.m_b16Bit = true;
    m_format.m_bStereo = bStereo;
    // A buffer with more than UINT32_MAX sample frames reports the largest count the field can
    // hold.
    m_format.m_nSampleCount = uint32_t(std::min<size_t>(m_pcm.size() / frameBytes, UINT32_MAX));
}

std::vector<uint8_t> CSwfAdpcmStreamSource::NextBlock(uint32_t samplesPerBlock, bool silent) {
    const size_t frameBytes = m_format.m_bStereo ? 4 : 2;
    const uint64_t total = m_pcm.size() / frameBytes;
    if (m_nNextFrame >= total || samplesPerBlock == 0) {
        return {};
    }
    // The last block holds only the samples that remain.
    const uint32_t frames = uint32_t(std::min<uint64_t>(samplesPerBlock, total - m_nNextFrame));
    // The block starts as zeros, so a silent request encodes silence of the same length without
    // touching m_pcm and without advancing m_nNextFrame.
    std::vector<uint8_t> block(size_t(frames) * frameBytes, 0);
    if (!silent) {
        const auto first = m_pcm.begin() + std::ptrdiff_t(m_nNextFrame * frameBytes);
        std::copy(first, first + std::ptrdiff_t(block.size()), block.begin());
        // Volume is applied to the copy only, so m_pcm keeps the samples as they were given.
        ScaleSoundVolume(block, true, m_nVolume);
        m_nNextFrame += frames;
    }
    const uint32_t flags =
        CSwfAdpcmEncoder::k16Bit | (m_format.m_bStereo ? CSwfAdpcmEncoder::kStereo : 0u);
    // Each block gets a fresh encoder, so no encoder state carries from one block into the next.
    CSwfAdpcmEncoder encoder(flags, m_nCodeSize);
    std::vector<uint8_t> out;
    encoder.Encode(block, frames, out);
    encoder.Flush(out);
    return out;
}

uint32_t SMp3FrameHeader::SamplesPerFrame() const {
    if (nLayer == 1) {
        return 384;
    }
    if (nLayer == 3 && nVersion != 1) {
        return 576;
    }
    return 1152;
}

uint32_t SMp3FrameHeader::FrameBytes() const {
    const uint32_t padding = bPadding ? 1 : 0;
    if (nLayer == 1) {
        return (12000u * uint32_t(nBitrateKbps) / uint32_t(nSampleRate) + padding) * 4;
    }
    const uint32_t factor = nLayer == 3 && nVersion != 1 ? 72000u : 144000u;
    return factor * uint32_t(nBitrateKbps) / uint32_t(nSampleRate) + padding;
}

std::optional<SMp3FrameHeader> ParseMp3FrameHeader(uint32_t header) {
    // Any value below 0xFFE00000 lacks the eleven set sync bits at the top.
    if (header < 0xFFE00000u) {
        return std::nullopt;
    }
    const uint32_t versionBits = (header >> 19) & 3;
    const uint32_t layerBits = (header >> 17) & 3;
    const uint32_t bitrateIndex = (header >> 12) & 15;
    const uint32_t rateIndex = (header >> 10) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3) {
        return std::nullopt;
    }
    SMp3FrameHeader h;
    h.nVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.nLayer = int(4 - layerBits);
    static constexpr int kBitratesV1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static constexpr int kBitratesV2[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    h.nBitrateKbps = h.nVersion == 1 ? kBitratesV1[h.nLayer - 1][bitrateIndex]
                                     : kBitratesV2[h.nLayer == 1 ? 0 : 1][bitrateIndex];
    static constexpr int kRatesV1[3] = {44100, 48000, 32000};
    // Rates are halved for MPEG-2 and quartered for 2.5, so rate index 0 gives 22050 or 11025.
    const int divisor = h.nVersion == 1 ? 1 : h.nVersion == 2 ? 2 : 4;
    h.nSampleRate = kRatesV1[rateIndex] / divisor;
    h.bPadding = ((header >> 9) & 1) != 0;
    // Channel mode 3 is mono; the other three modes count as stereo.
    h.bStereo = ((header >> 6) & 3) != 3;
    return h;
}

CSwfMp3StreamSource::CSwfMp3StreamSource(std::string path, bool bTemporary)
    : m_path(std::move(path)), m_bTemporary(bTemporary) {
    m_format.m_nCompression = kSwfSoundMp3;
    m_pFile = std::fopen(m_path.c_str(), "rb");
    if (m_pFile == nullptr) {
        return;
    }
    uint8_t head[10] = {};
    if (std::fread(head, 1, 10, m_pFile) == 10 && head[0] == 'I' && head[1] == 'D' &&
        head[2] == '3') {
        // The tag's size is four 7-bit bytes, the header and an optional footer not counted.
        const long size = long(head[6] & 0x7F) << 21 | long(head[7] & 0x7F) << 14 |
                          long(head[8] & 0x7F) << 7 | long(head[9] & 0x7F);
        // The footer flag adds 10 more bytes. For example, size bytes 00 00 02 01 give 257, so the
        // first frame is read at byte 267.
        const long footer = (head[5] & 0x10) != 0 ? 10 : 0;
        std::fseek(m_pFile, 10 + size + footer, SEEK_SET);
    } else {
        // The ten bytes were read for the tag check, so a file without a tag is rewound to its
        // start.
        std::fseek(m_pFile, 0, SEEK_SET);
    }
    uint8_t b[4] = {};
    const long start = std::ftell(m_pFile);
    if (std::fread(b, 1, 4, m_pFile) != 4) {
        return;
    }
    // The first header is only peeked at: rewinding here lets ReadFrame begin on it.
    std::fseek(m_pFile, start, SEEK_SET);
    const auto header = ParseMp3FrameHeader(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 |
                                            uint32_t(b[2]) << 8 | b[3]);
    // A file that is missing, too short or not Layer III leaves m_bValid false. NextBlock then
    // closes the source and returns empty.
    if (!header || header->nLayer != 3) {
        return;
    }
    m_bValid = true;
    m_nFrameSamples = header->SamplesPerFrame();
    m_format.m_nRateCode = RateCodeOf(header->nSampleRate);
    m_format.m_b16Bit = true;
    m_format.m_bStereo = header->bStereo;
}

CSwfMp3StreamSource::~CSwfMp3StreamSource() {
    Close();
}

// Clearing the pointer and m_bTemporary makes repeated calls, from NextBlock and again from the
// destructor, do nothing further. A failed removal is ignored.
void CSwfMp3StreamSource::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (m_bTemporary) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        m_bTemporary = false;
    }
}

// Appends one whole frame to `out`. A different sample count from the first frame's, a bad header
// or a short read ends the stream, and `out` keeps its earlier size.
bool CSwfMp3StreamSource::ReadFrame(std::vector<uint8_t>& out) {
    uint8_t b[4] = {};
    if (m_pFile == nullptr || std::fread(b, 1, 4, m_pFile) != 4) {
        return false;
    }
    const auto header = ParseMp3FrameHeader(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 |
                                            uint32_t(b[2]) << 8 | b[3]);
    if (!header || header->nLayer != 3 || header->SamplesPerFrame() != m_nFrameSamples) {
        return false;
    }
    const uint32_t length = header->FrameBytes();
    if (length < 4) {
        return false;
    }
    const size_t at = out.size();
    out.resize(at + length);
    std::copy(b, b + 4, out.begin() + std::ptrdiff_t(at));
    if (std::fread(out.data() + at + 4, 1, length - 4, m_pFile) != length - 4) {
        out.resize(at);
        return false;
    }
    return true;
}

// Samples owed build up in m_nRemainder, and every frame read pays back m_nFrameSamples. At 44100
// Hz and 12 fps with 1152-sample frames: block 1 owes 3675 and takes 3 frames, leaving 219; block
// 2 owes 3894 and takes 3, leaving 438.
std::vector<uint8_t> CSwfMp3StreamSource::NextBlock(uint32_t samplesPerBlock, bool) {
    if (!m_bValid || m_bFinished) {
        Close();
        return {};
    }
    const bool first = !m_bStarted;
    m_bStarted = true;
    const int64_t previous = m_nRemainder;
    m_nRemainder += samplesPerBlock;
    // Four zero bytes hold the place of the sample count and seek, which are filled in once the
    // frames are known.
    std::vector<uint8_t> block(4, 0);
    uint32_t frames = 0;
    while (!m_bFinished && m_nRemainder >= int64_t(m_nFrameSamples)) {
        if (!ReadFrame(block)) {
            m_bFinished = true;
            break;
        }
        ++frames;
        m_nRemainder -= m_nFrameSamples;
    }
    // When one block is shorter than one frame, say 459 samples against 576, the first block would
    // otherwise be empty. A frame is forced in and the debt is reset to zero.
    if (first && frames == 0 && !m_bFinished) {
        // The first block holds at least one frame.
        if (ReadFrame(block)) {
            ++frames;
            m_nRemainder = 0;
        } else {
            m_bFinished = true;
        }
    }
    if (frames == 0 && m_bFinished) {
        Close();
        return {};
    }
    const uint32_t count = std::min<uint32_t>(frames * m_nFrameSamples, 0xFFFF);
    // The seek is the debt carried in before this block: 0 for block 1 and 219 for block 2 in the
    // example above. Both fields are written little-endian.
    const auto seek = int16_t(std::clamp<int64_t>(previous, -32768, 32767));
    block[0] = uint8_t(count & 0xFF);
    block[1] = uint8_t(count >> 8);
    block[2] = uint8_t(uint16_t(seek) & 0xFF);
    block[3] = uint8_t(uint16_t(seek) >> 8);
    return block;
}

// m_pSource must be declared before m_fSamplesPerFrame, because this initializer reads the source
// that was just moved in. A frame rate below 1 counts as 1: code 2 at 15 fps gives 1470 samples
// per frame.
CSwfSoundStream::CSwfSoundStream(std::unique_ptr<ISwfStreamSource> source, double frameRate)
    : m_pSource(std::move(source)),
      m_fSamplesPerFrame(kSwfRates[m_pSource->Format().m_nRateCode & 3u] /
                         std::max(1.0, frameRate)) {}

void CSwfSoundStream::AddToFrame(CSwfTagList& frame, CSwfMovie&) {
    if (m_bHeadEmitted) {
        return;
    }
    m_bHeadEmitted = true;
    frame.Add(std::make_unique<CSwfSoundStreamHead>(
        m_pSource->Format(), uint16_t(std::min(65535.0, std::floor(m_fSamplesPerFrame)))));
}

// Block i covers samples floor(i×spf) up to floor((i+1)×spf). At 1837.5 samples per frame, blocks
// alternate between 1837 and 1838. A silent request leaves m_nBlocks unchanged, so the next
// request asks for the same count.
std::vector<uint8_t> CSwfSoundStream::NextBlock(bool silent) {
    const auto end = [&](uint64_t i) {
        return uint64_t(std::floor(double(i) * m_fSamplesPerFrame));
    };
    const uint32_t samples = uint32_t(end(m_nBlocks + 1) - end(m_nBlocks));
    std::vector<uint8_t> block = m_pSource->NextBlock(samples, silent);
    if (!silent) {
        ++m_nBlocks;
    }
    return block;
}

CSwfStreamBlockObject::CSwfStreamBlockObject(CSwfSoundStream& stream, bool silent) {
    std::vector<uint8_t> bytes = stream.NextBlock(silent);
    if (!bytes.empty()) {
        m_pBlock = std::make_unique<CSwfSoundStreamBlock>(std::move(bytes));
    }
}

// Ownership moves into the frame, so only the first call adds a tag.
void CSwfStreamBlockObject::AddToFrame(CSwfTagList& frame, CSwfMovie&) {
    if (m_pBlock != nullptr) {
        frame.Add(std::move(m_pBlock));
    }
}
