#include "swf/SwfFileHeader.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kSignatureSize = 8;  // "FWS" or "CWS", version, file length
// The stage rectangle takes at most 17 bytes, then the frame rate and the frame count.
constexpr size_t kFieldsSize = 17 + 4;

}  // namespace

std::optional<uint16_t> ReadSwfFrameCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, kSignatureSize> signature{};
    if (!in.read(signature.data(), std::streamsize(signature.size()))) {
        return std::nullopt;
    }
    const bool compressed = signature[0] == 'C';
    if ((signature[0] != 'F' && !compressed) || signature[1] != 'W' || signature[2] != 'S') {
        return std::nullopt;
    }
    std::vector<uint8_t> fields(kFieldsSize);
    size_t got = 0;
    if (compressed) {
        // Only the start of the stream is inflated: the fields lie in its first bytes.
        std::vector<uint8_t> packed(4096);
        in.read(reinterpret_cast<char*>(packed.data()), std::streamsize(packed.size()));
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            return std::nullopt;
        }
        z.next_in = packed.data();
        z.avail_in = uInt(in.gcount());
        z.next_out = fields.data();
        z.avail_out = uInt(fields.size());
        const int result = inflate(&z, Z_SYNC_FLUSH);
        got = fields.size() - z.avail_out;
        inflateEnd(&z);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return std::nullopt;
        }
    } else {
        in.read(reinterpret_cast<char*>(fields.data()), std::streamsize(fields.size()));
        got = size_t(in.gcount());
    }
    const size_t bits = fields[0] >> 3;
    const size_t rectBytes = (5 + 4 * bits + 7) / 8;
    if (got < rectBytes + 4) {
        return std::nullopt;
    }
    return uint16_t(fields[rectBytes + 2] | (fields[rectBytes + 3] << 8));
}
