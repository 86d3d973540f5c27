// What a published own-player executable carries after the program: its settings, the movie
// (unless it plays from an address) and the movies of "Flash Movie" hotspots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "publish/package/ExecutablePackage.h"
#include "publish/package/ExecutablePayload.h"

struct SOwnPlayerPackage {
    std::filesystem::path file;
    SPlayerSettings settings;
    // The hotspot movies' paths at publish time; the movie loads them by their file names.
    std::vector<std::string> supportPaths;
    std::vector<SPayloadRecord> supportRecords;
    std::optional<SPayloadRecord> movie;

    // The bytes of the hotspot movie a script asks for by `url`, or nothing.
    std::optional<std::vector<uint8_t>> SupportFile(const std::string& url) const;
};

// The largest movie the player takes.
inline constexpr uint64_t kLargestMovie = uint64_t(512) << 20;

// Reads the payload at the end of `file`; false with `why` when it is missing or damaged.
bool ReadOwnPlayerPackage(const std::filesystem::path& file, SOwnPlayerPackage& package,
                          std::string& why);
// Reads the settings lines; false when they are not what a publish writes.
bool ParsePlayerSettings(const std::string& text, SPlayerSettings& settings,
                         std::vector<std::string>& supportPaths);
// The carried movie's bytes; false with `why` when they cannot be read.
bool ReadCarriedMovie(const SOwnPlayerPackage& package, std::vector<uint8_t>& movie,
                      std::string& why);
