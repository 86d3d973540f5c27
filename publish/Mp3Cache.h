// Encoded MP3 soundtracks kept between publishes, named by a fingerprint of everything that went
// into them: the samples, their rate and channels, and the encoder's settings. A publish whose
// soundtrack segment has not changed reuses the MP3 instead of encoding it again; any change to a
// sound, its volume, clip or profile, or to the movie's sound settings gives a new fingerprint.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct SMp3Settings;

class CMp3Cache {
public:
    // The cache is the folder "quillo-mp3-UID" under `tempFolder`, made private to this user; it
    // is not used when that folder exists but is not the user's own and private.
    explicit CMp3Cache(const std::string& tempFolder);

    static std::string Fingerprint(std::span<const int16_t> samples, int nRate, int nChannels,
                                   const SMp3Settings& settings);

    // The kept MP3 of that fingerprint, marked as used now.
    std::optional<std::string> Find(const std::string& fingerprint) const;
    // Moves the finished `file` into the cache, and drops entries unused for a month. Returns
    // where the MP3 now is: the cached name, or `file` when it could not be kept.
    std::string Keep(const std::string& file, const std::string& fingerprint) const;

private:
    std::string Entry(const std::string& fingerprint) const;

    std::string m_folder;  // empty when there is no usable cache
};
