/*
 * Reads and writes WAV headers through a WavReadAt callback, so the same parsers serve a byte span
 * (SpanReader) and an open file (CFileReader). ReadWavInfo walks the RIFF chunks tolerantly,
 * taking the first usable "fmt " chunk and stopping at "data". ReadStrictWavHeader requires the
 * format chunk directly after "WAVE". Both clip the data length to the bytes the file holds and,
 * for directly usable PCM, to whole frames. CWavWriter writes a header with zero sizes on Open and
 * appends samples. Finish then rewrites the header with the counted size, so the sizes are right
 * only after Finish.
 */
#include "sound/WavFile.h"

#include <algorithm>
#include <cstring>

#include "project/store/ByteOrder.h"

namespace {

constexpr uint64_t kRiffHeaderSize = 12;
constexpr uint64_t kChunkHeaderSize = 8;
constexpr uint32_t kFormatFieldsSize = 16;

// A short read counts as failure, so a header is never parsed from bytes that were not read.
bool ReadExact(const WavReadAt& read, uint64_t offset, std::span<uint8_t> out) {
    return read(offset, out) == out.size();
}

bool IsId(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// The offsets follow the 16-byte layout of the "fmt " fields: tag, channels, rate, bytes per
// second, block align, bits.
SWavFormat ParseFormatFields(const uint8_t* p) {
    SWavFormat f;
    f.nFormatTag = GetU16(p);
    f.nChannels = GetU16(p + 2);
    f.nSamplesPerSec = GetU32(p + 4);
    f.nAvgBytesPerSec = GetU32(p + 8);
    f.nBlockAlign = GetU16(p + 12);
    f.nBitsPerSample = GetU16(p + 14);
    return f;
}

// For 16-bit stereo the block alignment must be exactly 4; a file declaring anything else is not
// used directly.
bool IsDirectPcm(const SWavFormat& f) {
    return f.nFormatTag == kWaveFormatPcm && (f.nBitsPerSample == 8 || f.nBitsPerSample == 16) &&
           (f.nChannels == 1 || f.nChannels == 2) && IsPlayableRate(f.nSamplesPerSec) &&
           f.nBlockAlign == f.BytesPerFrame();
}

// The bytes of a body of `nLength` at `nStart` that the file really holds.
uint64_t PresentBytes(uint64_t nStart, uint64_t nLength, uint64_t nFileSize) {
    // A body at 44 declared as 1000 bytes in a 500-byte file has 456 bytes present. A start at or
    // past the end gives 0.
    return nStart >= nFileSize ? 0 : std::min(nLength, nFileSize - nStart);
}

// Chunks are padded to an even length.
uint64_t PaddedLength(uint32_t nLength) {
    // A 7-byte chunk occupies 8 bytes before the next header.
    return uint64_t{nLength} + (nLength & 1u);
}

WavReadAt SpanReader(std::span<const uint8_t> bytes) {
    // The lambda holds only the span, so the bytes must outlive the returned reader. A read past
    // the end returns a short count or 0.
    return [bytes](uint64_t offset, std::span<uint8_t> out) -> size_t {
        if (offset >= bytes.size()) {
            return 0;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), bytes.size() - offset));
        std::memcpy(out.data(), bytes.data() + offset, n);
        return n;
    };
}

class CFileReader {
public:
    explicit CFileReader(const std::string& path) : m_pFile(std::fopen(path.c_str(), "rb")) {}
    ~CFileReader() {
        if (m_pFile) {
            std::fclose(m_pFile);
        }
    }
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }
    WavReadAt Reader() {
        // The reader captures this, so it is valid only while the CFileReader lives. It seeks
        // before every read, so FileSize moving the file position does not disturb it.
        return [this](uint64_t offset, std::span<uint8_t> out) -> size_t {
            if (fseeko(m_pFile, static_cast<off_t>(offset), SEEK_SET) != 0) {
                return 0;
            }
            return std::fread(out.data(), 1, out.size(), m_pFile);
        };
    }
    // A failed seek or tell reports size 0, which ends both chunk walks before their first chunk.
    uint64_t FileSize() {
        if (fseeko(m_pFile, 0, SEEK_END) != 0) {
            return 0;
        }
        const off_t n = ftello(m_pFile);
        return n < 0 ? 0 : static_cast<uint64_t>(n);
    }

private:
    std::FILE* m_pFile;
};

}  // namespace

bool IsPlayableRate(int64_t nRate) {
    return nRate >= kMinSampleRate && nRate <= kMaxSampleRate;
}

std::string UnplayableRateReason(const std::string& path, int64_t nRate) {
    return path + " has a sample rate of " + std::to_string(nRate) +
           " Hz; sounds from 1,000 to 384,000 Hz can be used";
}

// 44100 Hz stereo 16-bit gives block align 4 and 176400 bytes per second.
SWavFormat SWavFormat::Pcm(uint32_t nRate, uint16_t nChannels, uint16_t nBits) {
    SWavFormat f;
    f.nFormatTag = kWaveFormatPcm;
    f.nChannels = nChannels;
    f.nSamplesPerSec = nRate;
    f.nBitsPerSample = nBits;
    f.nBlockAlign = static_cast<uint16_t>(nBits * nChannels / 8);
    f.nAvgBytesPerSec = nRate * f.nBlockAlign;
    return f;
}

std::string_view WavFormatTagName(uint16_t nTag) {
    switch (nTag) {
        case 1:
            return "WAVE_FORMAT_PCM\n";
        case 2:
            return "WAVE_FORMAT_ADPCM\n";
        case 5:
            return "WAVE_FORMAT_IBM_CVSD\n";
        case 6:
            return "WAVE_FORMAT_ALAW\n";
        case 7:
            return "WAVE_FORMAT_MULAW\n";
        case 16:
            return "WAVE_FORMAT_OKI_ADPCM";
        case 17:
            return "WAVE_FORMAT_DVI_ADPCM or WAVE_FORMAT_IMA_ADPCM\n";
        case 21:
            return "WAVE_FORMAT_DIGISTD\n";
        case 22:
            return "WAVE_FORMAT_DIGIFIX\n";
        case 32:
            return "WAVE_FORMAT_YAMAHA_ADPCM\n";
        case 33:
            return "WAVE_FORMAT_SONARC\n";
        case 34:
            return "WAVE_FORMAT_DSPGROUP_TRUESPEECH\n";
        case 35:
            return "WAVE_FORMAT_ECHOSC1\n";
        case 36:
            return "WAVE_FORMAT_AUDIOFILE_AF18\n";
        case 257:
            return "IBM_FORMAT_MULAW\n";
        case 258:
            return "IBM_FORMAT_ALAW\n";
        case 259:
            return "IBM_FORMAT_ADPCM\n";
        case 512:
            return "WAVE_FORMAT_CREATIVE_ADPCM\n";
        default:
            return "WAVE_FORMAT_UNKNOWN";
    }
}

std::array<uint8_t, kWavHeaderSize> MakeWavHeader(const SWavFormat& format, uint32_t nDataBytes) {
    std::array<uint8_t, kWavHeaderSize> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the data plus 36 header bytes.
    PutU32(h.data() + 4, nDataBytes + static_cast<uint32_t>(kWavHeaderSize - 8));
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    PutU32(h.data() + 16, kFormatFieldsSize);
    PutU16(h.data() + 20, format.nFormatTag);
    PutU16(h.data() + 22, format.nChannels);
    PutU32(h.data() + 24, format.nSamplesPerSec);
    PutU32(h.data() + 28, format.nAvgBytesPerSec);
    PutU16(h.data() + 32, format.nBlockAlign);
    PutU16(h.data() + 34, format.nBitsPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    PutU32(h.data() + 40, nDataBytes);
    return h;
}

std::optional<SWavInfo> ReadWavInfo(const WavReadAt& read, uint64_t nFileSize) {
    uint8_t riff[kRiffHeaderSize];
    if (!ReadExact(read, 0, riff) || !IsId(riff, "RIFF") || !IsId(riff + 8, "WAVE")) {
        return std::nullopt;
    }
    // The walk ends at the declared RIFF end or at the file end, whichever comes first. Bytes past
    // a short RIFF length are never looked at.
    const uint64_t nEnd = std::min<uint64_t>(nFileSize, 8 + uint64_t{GetU32(riff + 4)});
    SWavInfo info;
    uint64_t pos = kRiffHeaderSize;
    // The walk stops once a whole 8-byte chunk header no longer fits before that end.
    while (pos + kChunkHeaderSize <= nEnd) {
        uint8_t head[kChunkHeaderSize];
        if (!ReadExact(read, pos, head)) {
            break;
        }
        const uint32_t nLength = GetU32(head + 4);
        const uint64_t nBody = pos + kChunkHeaderSize;
        // The data chunk ends the walk even when its declared length runs past the file;
        // PresentBytes counts only what is there.
        if (IsId(head, "data")) {
            if (!info.bHasFormat) {
                // The samples cannot be interpreted without a format read before them.
                break;
            }
            info.bHasData = true;
            info.nDataOffset = nBody;
            info.nDataBytes = PresentBytes(nBody, nLength, nFileSize);
            break;
        }
        // Any other chunk must fit inside the file; a truncated one ends the walk, leaving no data
        // found.
        if (nBody + nLength > nFileSize) {
            break;
        }
        // Only the first format chunk of at least 16 bytes is used. Any extra bytes in a longer
        // one are skipped through its padded length.
        if (IsId(head, "fmt ") && nLength >= kFormatFieldsSize && !info.bHasFormat) {
            uint8_t fields[kFormatFieldsSize];
            if (!ReadExact(read, nBody, fields)) {
                break;
            }
            info.format = ParseFormatFields(fields);
            info.bHasFormat = true;
        }
        pos = nBody + PaddedLength(nLength);
    }
    // A RIFF/WAVE file without a usable format or data chunk still returns info rather than
    // nothing, with the flags false.
    info.bDirect = info.bHasFormat && info.bHasData && IsDirectPcm(info.format);
    if (info.bDirect) {
        // Whole sample frames only.
        info.nDataBytes -= info.nDataBytes % info.format.nBlockAlign;
    }
    return info;
}

std::optional<SWavInfo> ReadWavInfo(std::span<const uint8_t> bytes) {
    return ReadWavInfo(SpanReader(bytes), bytes.size());
}

std::optional<SWavInfo> ReadWavInfoFromFile(const std::string& path) {
    CFileReader file(path);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    const uint64_t nSize = file.FileSize();
    return ReadWavInfo(file.Reader(), nSize);
}

std::optional<SWavInfo> ReadStrictWavHeader(const WavReadAt& read, uint64_t nFileSize) {
    uint8_t head[kRiffHeaderSize + kChunkHeaderSize + kFormatFieldsSize];
    // The first 36 bytes must hold "RIFF", a length, "WAVEfmt ", the format chunk's length and its
    // 16 fields. The RIFF length itself is not checked.
    if (!ReadExact(read, 0, head) || !IsId(head, "RIFF") || std::memcmp(head + 8, "WAVEfmt ", 8)) {
        return std::nullopt;
    }
    const uint32_t nFormatLength = GetU32(head + 16);
    if (nFormatLength < kFormatFieldsSize) {
        return std::nullopt;
    }
    SWavInfo info;
    info.format = ParseFormatFields(head + 20);
    info.bHasFormat = true;
    // A format chunk longer than 16 bytes is skipped by its padded length. A length of 18 puts the
    // next chunk header at 12 + 8 + 18 = 38.
    uint64_t pos = kRiffHeaderSize + kChunkHeaderSize + PaddedLength(nFormatLength);
    // This loop is bounded by the file size alone and does not check a skipped chunk's length
    // against the file. It fails on a short header read, or when no data chunk is reached.
    while (pos + kChunkHeaderSize <= nFileSize) {
        uint8_t chunk[kChunkHeaderSize];
        if (!ReadExact(read, pos, chunk)) {
            return std::nullopt;
        }
        const uint32_t nLength = GetU32(chunk + 4);
        if (IsId(chunk, "data")) {
            info.bHasData = true;
            info.nDataOffset = pos + kChunkHeaderSize;
            info.nDataBytes = PresentBytes(info.nDataOffset, nLength, nFileSize);
            info.bDirect = IsDirectPcm(info.format);
            if (info.bDirect) {
                info.nDataBytes -= info.nDataBytes % info.format.nBlockAlign;
            }
            return info;
        }
        pos += kChunkHeaderSize + PaddedLength(nLength);
    }
    return std::nullopt;
}

std::optional<SWavInfo> ReadStrictWavHeaderFromFile(const std::string& path) {
    CFileReader file(path);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    const uint64_t nSize = file.FileSize();
    return ReadStrictWavHeader(file.Reader(), nSize);
}

CWavWriter::~CWavWriter() {
    if (m_pFile) {
        std::fclose(m_pFile);
    }
}

// The header goes out at once with zero sizes, so samples start at byte 44 and Finish only
// overwrites the header. The counters and the failure flag are reset for the new file.
bool CWavWriter::Open(const std::string& path, const SWavFormat& format) {
    m_pFile = std::fopen(path.c_str(), "wb");
    if (!m_pFile) {
        return false;
    }
    m_format = format;
    m_nDataBytes = 0;
    m_bFailed = false;
    const auto header = MakeWavHeader(format, 0);
    m_bFailed = std::fwrite(header.data(), 1, header.size(), m_pFile) != header.size();
    return !m_bFailed;
}

// Once a write has failed, every later Write fails as well, and Finish reports the failure.
bool CWavWriter::Write(std::span<const uint8_t> bytes) {
    if (!m_pFile || m_bFailed) {
        return false;
    }
    // An empty block may come without a buffer, which fwrite must not be given.
    if (bytes.empty()) {
        return true;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size()) {
        m_bFailed = true;
        return false;
    }
    m_nDataBytes += bytes.size();
    return true;
}

bool CWavWriter::Finish() {
    if (!m_pFile) {
        return false;
    }
    // The RIFF size field holds the data plus 36, so the data may be at most 0xFFFFFFFF − 36 bytes
    // for that field to fit in 32 bits.
    constexpr uint64_t kMaxData = 0xFFFFFFFFull - (kWavHeaderSize - 8);
    bool bOk = !m_bFailed && m_nDataBytes <= kMaxData;
    if (bOk) {
        const auto header = MakeWavHeader(m_format, static_cast<uint32_t>(m_nDataBytes));
        bOk = std::fseek(m_pFile, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), m_pFile) == header.size();
    }
    // Flush and close run even after a failure, so the file is always closed. A failed file keeps
    // the zero-size header that Open wrote.
    bOk = std::fflush(m_pFile) == 0 && bOk;
    bOk = std::fclose(m_pFile) == 0 && bOk;
    // Clearing the pointer stops the destructor from closing the file a second time. It also makes
    // later Write and Finish calls return false.
    m_pFile = nullptr;
    return bOk;
}
