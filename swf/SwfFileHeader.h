// The header of a movie file on disk, read without loading the movie: enough to know how many
// frames it declares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The frame count that the movie file at `path` declares (an uncompressed or zlib-compressed
// file); nothing when the file cannot be read or is no movie.
std::optional<uint16_t> ReadSwfFrameCount(const std::string& path);
