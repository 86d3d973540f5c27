// The palette of an animated GIF, made once for the whole clip: the colours of every picture
// (cut to 5 bits a channel) are split by median cut into at most 256 boxes, each giving its
// average colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A premultiplied 0xAARRGGBB pixel of an opaque picture as a 15-bit colour, 5 bits a channel.
inline uint16_t Rgb15(uint32_t argb) {
    return uint16_t(((argb >> 9) & 0x7C00u) | ((argb >> 6) & 0x03E0u) | ((argb >> 3) & 0x001Fu));
}

class CGifPalette {
public:
    explicit CGifPalette(const std::vector<std::vector<uint16_t>>& pictures);

    // 0xFFRRGGBB entries, unused ones black.
    const std::array<uint32_t, 256>& Colours() const { return m_colours; }
    uint8_t IndexOf(uint16_t rgb15) const { return m_index[rgb15]; }

private:
    std::array<uint32_t, 256> m_colours{};
    std::vector<uint8_t> m_index;
};
