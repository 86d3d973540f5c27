/*
 * Decodes a sound file once into a cache file of raw PCM samples behind a fixed header, and reads
 * that header back for playback. DecodeToCache builds the cache name from the source's file name
 * and a hash of its location, size and modification time. It reuses a cache that already exists,
 * and otherwise runs Decode into a ".part" file that is renamed only on success. Decode writes a
 * placeholder header, streams decoder blocks to disk, then rewrites the header with the real byte
 * count; six-channel sources are mixed to stereo and later scaled to full scale.
 * ReadSoundCacheHeader checks the header and clamps the data length to what the file really holds.
 */
#include "sound/SoundCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "project/store/ByteOrder.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundPath.h"
#include "sound/WavFile.h"

namespace fs = std::filesystem;

namespace {

// Bytes asked of the decoder per read, and the size of the buffer ScaleToPeak rescales in one
// pass.
constexpr size_t kBlockBytes = 64000;

// Seconds of the file's last modification, or nothing when stat fails; DecodeToCache uses it only
// to learn whether the source exists.
std::optional<int64_t> ModificationSeconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(st.st_mtime);
}

// What tells two sources apart: where the file lies, its size and its modification time to the
// nanosecond, hashed. Two files of one name in different folders, or one file rewritten within
// a second, get caches of their own.
std::string SourceIdentity(const std::string& path) {
    std::error_code ec;
    // The absolute, lexically normalised path is hashed, so different relative spellings of one
    // path hash alike.
    const std::string full = fs::absolute(path, ec).lexically_normal().string();
    // Each byte is folded in by an xor and then a multiply by the fixed multiplier; mix feeds a
    // 64-bit value in the same way, one byte at a time, lowest byte first.
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    };
    for (const char c : full) {
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    }
    struct stat st {};
    // When stat fails only the path is hashed, so a source that can't be stat'd still gets a name.
    if (::stat(path.c_str(), &st) == 0) {
        mix(uint64_t(st.st_size));
        mix(uint64_t(st.st_mtim.tv_sec));
        mix(uint64_t(st.st_mtim.tv_nsec));
    }
    // Sixteen hex digits plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Owns a FILE and closes it on scope exit unless Close already did; copying is deleted so the file
// is closed only once.
class CFileCloser {
public:
    explicit CFileCloser(std::FILE* p) : m_p(p) {}
    ~CFileCloser() {
        if (m_p) {
            std::fclose(m_p);
        }
    }
    CFileCloser(const CFileCloser&) = delete;
    CFileCloser& operator=(const CFileCloser&) = delete;
    std::FILE* Get() const { return m_p; }
    // Reports a failed flush or any error flag on the stream as well as the close result; it must
    // be called with an open file, and it leaves m_p null so the destructor does not close the
    // file again.
    bool Close() {
        const bool bOk = std::fflush(m_p) == 0 && !std::ferror(m_p);
        const bool bClosed = std::fclose(m_p) == 0;
        m_p = nullptr;
        return bOk && bClosed;
    }

private:
    std::FILE* m_p;
};

// Header layout: the data byte count as 64 bits at offset 0, then channels, rate and bits as 32
// bits at 8, 12 and 16. It seeks to the start, so it serves both for the placeholder and for the
// final rewrite.
bool WriteHeader(std::FILE* f, uint64_t nBytes, int nChannels, int nRate, int nBits) {
    uint8_t h[kSoundCacheHeaderSize];
    PutU64(h, nBytes);
    PutU32(h + 8, static_cast<uint32_t>(nChannels));
    PutU32(h + 12, static_cast<uint32_t>(nRate));
    PutU32(h + 16, static_cast<uint32_t>(nBits));
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

// Six channels become stereo: left from channels 1, 3, 5 and right from 2, 4, 6.
void MixSixToStereo(std::vector<uint8_t>& block, int32_t& nPeak) {
    // Each input frame holds six 16-bit samples, 12 bytes; a trailing partial frame is dropped.
    const size_t nFrames = block.size() / 12;
    for (size_t i = 0; i < nFrames; ++i) {
        int16_t c[6];
        std::memcpy(c, block.data() + 12 * i, sizeof c);
        // The sum of three int16 values fits in an int, and dividing by three keeps the result
        // inside int16.
        const int16_t lr[2] = {static_cast<int16_t>((c[0] + c[2] + c[4]) / 3),
                               static_cast<int16_t>((c[1] + c[3] + c[5]) / 3)};
        // The peak runs over all blocks of the file, for the later ScaleToPeak.
        nPeak = std::max({nPeak, std::abs(int32_t{lr[0]}), std::abs(int32_t{lr[1]})});
        // Output frame i goes to byte 4i, never past byte 12i, so the write never overtakes input
        // not yet read.
        std::memcpy(block.data() + 4 * i, lr, sizeof lr);
    }
    block.resize(nFrames * 4);
}

// Brings the mixed-down samples to full scale in place.
bool ScaleToPeak(std::FILE* f, uint64_t nBytes, int32_t nPeak) {
    if (nPeak == 0) {
        return true;
    }
    // Example: a peak of 16000 gives a scale of about 2.048, so that peak becomes 32767. No sample
    // exceeds the peak in magnitude, so each product stays within int16.
    const double fScale = 32767.0 / nPeak;
    std::vector<int16_t> buf(kBlockBytes / 2);
    for (uint64_t pos = 0; pos < nBytes;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, nBytes - pos));
        const off_t offset = static_cast<off_t>(kSoundCacheHeaderSize + pos);
        // Each block is read, scaled and written back at the same offset; the second seek is also
        // what C streams require between a read and a following write.
        if (fseeko(f, offset, SEEK_SET) != 0 || std::fread(buf.data(), 1, n, f) != n) {
            return false;
        }
        for (size_t i = 0; i < n / 2; ++i) {
            buf[i] = static_cast<int16_t>(buf[i] * fScale);
        }
        if (fseeko(f, offset, SEEK_SET) != 0 || std::fwrite(buf.data(), 1, n, f) != n) {
            return false;
        }
        pos += n;
    }
    return true;
}

bool Decode(const std::string& source, const std::string& target, std::string& why,
            const SoundProgress& progress) {
    CSoundDecoder decoder;
    if (!decoder.Open(source, why)) {
        return false;
    }
    // A six-channel source is stored as two channels; any other count is stored as the decoder
    // gives it.
    const bool bSix = decoder.Channels() == 6;
    const int nChannels = bSix ? 2 : decoder.Channels();
    // Opened for update because ScaleToPeak reads the samples back.
    CFileCloser file(std::fopen(target.c_str(), "w+b"));
    if (!file.Get()) {
        why = "cannot create " + target;
        return false;
    }
    // A placeholder header with zero data bytes; the real count is written once all blocks are on
    // disk.
    if (!WriteHeader(file.Get(), 0, nChannels, decoder.Rate(), decoder.Bits())) {
        why = "cannot write " + target;
        return false;
    }
    const int64_t nDeclared = decoder.DeclaredFrames();
    uint64_t nBytes = 0;
    uint64_t nFramesIn = 0;
    int32_t nPeak = 0;
    std::vector<uint8_t> block;
    for (;;) {
        block.clear();
        const int64_t n = decoder.Read(block, kBlockBytes);
        if (n < 0) {
            why = "decoding " + source + " failed";
            return false;
        }
        if (n == 0) {
            break;
        }
        // Progress counts frames in the decoder's own layout, before any mixdown, so it can be
        // compared with DeclaredFrames.
        nFramesIn += block.size() / static_cast<size_t>(decoder.BytesPerFrame());
        if (bSix) {
            MixSixToStereo(block, nPeak);
        }
        if (std::fwrite(block.data(), 1, block.size(), file.Get()) != block.size()) {
            why = "cannot write " + target + " (disk full?)";
            return false;
        }
        nBytes += block.size();
        // The percentage is capped at 100 because the declared count may be short. Nothing is
        // reported when there is no declared count, and a false answer from the callback cancels
        // the decoding.
        if (progress && nDeclared > 0 &&
            !progress(static_cast<int>(std::min<uint64_t>(100, nFramesIn * 100 / nDeclared)))) {
            why = "decoding cancelled";
            return false;
        }
    }
    // Scaling runs only for six-channel sources, after the whole file is written, because the peak
    // is known only then.
    if (bSix && !ScaleToPeak(file.Get(), nBytes, nPeak)) {
        why = "cannot write " + target;
        return false;
    }
    // Both the final header rewrite and the close must succeed for the cache to count as written.
    if (!WriteHeader(file.Get(), nBytes, nChannels, decoder.Rate(), decoder.Bits()) ||
        !file.Close()) {
        why = "cannot write " + target + " (disk full?)";
        return false;
    }
    return true;
}

}  // namespace

// Example: if SoundFileName gives "a.wav" and the folder is "c/", the name is "c/a_wav_" plus the
// sixteen hex digits and ".mp3". The folder is joined as given, so it must end with a separator.
std::string SoundCacheName(const std::string& folder, const std::string& source) {
    std::string name = SoundFileName(source);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '.' || c == ':' || c == '\\'; }, '_');
    return folder + name + "_" + SourceIdentity(source) + ".mp3";
}

// Fails when the file can't be read, is shorter than a header, or declares other than one or two
// channels, an unplayable rate, or bits other than 8 or 16.
std::optional<SSoundCacheInfo> ReadSoundCacheHeader(const std::string& path) {
    CFileCloser file(std::fopen(path.c_str(), "rb"));
    uint8_t h[kSoundCacheHeaderSize];
    if (!file.Get() || std::fread(h, 1, sizeof h, file.Get()) != sizeof h ||
        std::fseek(file.Get(), 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const off_t nSize = ftello(file.Get());
    SSoundCacheInfo info;
    info.path = path;
    info.nChannels = static_cast<int>(GetU32(h + 8));
    info.nRate = static_cast<int>(GetU32(h + 12));
    info.nBits = static_cast<int>(GetU32(h + 16));
    if (nSize < static_cast<off_t>(kSoundCacheHeaderSize) || info.nChannels < 1 ||
        info.nChannels > 2 || !IsPlayableRate(info.nRate) ||
        (info.nBits != 8 && info.nBits != 16)) {
        return std::nullopt;
    }
    // The declared count is clamped to the bytes present and cut to whole frames; the frame size
    // here is 1 to 4 bytes, never zero. Example: 1000 bytes declared, 999 present, stereo 16-bit:
    // the count becomes 996.
    const uint64_t nPresent = static_cast<uint64_t>(nSize) - kSoundCacheHeaderSize;
    const uint64_t nFrame = static_cast<uint64_t>(info.nChannels * info.nBits / 8);
    info.nDataBytes = std::min(GetU64(h), nPresent);
    info.nDataBytes -= info.nDataBytes % nFrame;
    return info;
}

std::optional<SSoundCacheInfo> DecodeToCache(const std::string& folder, const std::string& source,
                                             std::string& why, const SoundProgress& progress) {
    if (!ModificationSeconds(source)) {
        why = "cannot find " + source;
        return std::nullopt;
    }
    const std::string name = SoundCacheName(folder, source);
    std::error_code ec;
    // An existing cache is reused as is; a rewritten source gets a new identity and so a new name.
    if (fs::exists(name, ec)) {
        auto info = ReadSoundCacheHeader(name);
        if (!info) {
            why = name + " is not a sound cache file";
        }
        return info;
    }
    // Decoded under a passing name and renamed when complete, so that a decoding that is killed
    // midway never leaves a cache that a later run would take as finished.
    const std::string partial = name + ".part";
    if (!Decode(source, partial, why, progress)) {
        fs::remove(partial, ec);
        return std::nullopt;
    }
    fs::rename(partial, name, ec);
    if (ec) {
        why = "cannot rename " + partial + ": " + ec.message();
        fs::remove(partial, ec);
        return std::nullopt;
    }
    // Read back so that the caller gets the clamped byte count.
    auto info = ReadSoundCacheHeader(name);
    if (!info) {
        why = "cannot read back " + name;
    }
    return info;
}
