/*
 * Caches encoded MP3 files in a per-user folder, each named by a 16-hex-digit hash of the encoder
 * settings and the samples. Find marks an entry as used by setting its write time. Keep removes
 * stale entries and then renames the new file in. When no private folder is available, m_folder
 * stays empty: Find finds nothing and Keep returns the file unchanged.
 */
#include "publish/Mp3Cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "sound/Mp3Encoder.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kUnusedFor = std::chrono::hours(24 * 30);

// 64-bit FNV-1a over the bytes, continued from `hash`.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ p[i]) * 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

CMp3Cache::CMp3Cache(const std::string& tempFolder) {
    std::error_code ec;
    std::string parent = tempFolder.empty() ? fs::temp_directory_path(ec).string() : tempFolder;
    if (parent.empty()) {
        return;
    }
    const std::string folder =
        (fs::path(parent) / ("quillo-mp3-" + std::to_string(::geteuid()))).string();
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // lstat does not follow links, so a symbolic link at that name is not a directory and is
    // refused. The folder must also belong to this user, with no group or other permission bits.
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) == 0) {
        m_folder = folder;
    }
}

std::string CMp3Cache::Fingerprint(std::span<const int16_t> samples, int nRate, int nChannels,
                                   const SMp3Settings& settings) {
    // The sample count is masked to 31 bits to fit an int32_t. The sample bytes themselves are
    // hashed right after, so equal counts with different audio still differ.
    const int32_t shape[] = {nRate,
                             nChannels,
                             Mp3Rate(settings.nRateIndex),
                             settings.nQuality,
                             settings.nPreset,
                             settings.bStereo ? 1 : 0,
                             settings.nVolume,
                             int32_t(samples.size() & 0x7FFFFFFF)};
    uint64_t hash = Fnv(0xCBF29CE484222325ull, shape, sizeof shape);
    hash = Fnv(hash, samples.data(), samples.size_bytes());
    char text[17];
    // 16 hex digits plus the terminator fill the 17 bytes.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string CMp3Cache::Entry(const std::string& fingerprint) const {
    return m_folder + "/" + fingerprint + ".mp3";
}

std::optional<std::string> CMp3Cache::Find(const std::string& fingerprint) const {
    if (m_folder.empty()) {
        return std::nullopt;
    }
    const std::string entry = Entry(fingerprint);
    std::error_code ec;
    if (!fs::is_regular_file(entry, ec)) {
        return std::nullopt;
    }
    // Setting the write time to now keeps a reused entry from being swept as unused by Keep; a
    // failure here is ignored.
    fs::last_write_time(entry, fs::file_time_type::clock::now(), ec);
    return entry;
}

std::string CMp3Cache::Keep(const std::string& file, const std::string& fingerprint) const {
    if (m_folder.empty()) {
        return file;
    }
    std::error_code ec;
    const auto oldest = fs::file_time_type::clock::now() - kUnusedFor;
    // Stepped with an error code: an entry that goes while the folder is read ends the sweep
    // instead of throwing.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (it->path().extension() == ".mp3" && it->last_write_time(ignored) < oldest) {
            fs::remove(it->path(), ignored);
        }
    }
    const std::string entry = Entry(fingerprint);
    // If the rename fails (for example, across file systems), the caller keeps using the original
    // file.
    fs::rename(file, entry, ec);
    return ec ? file : entry;
}
