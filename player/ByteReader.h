// A bounded reader of a movie's little-endian fields and bit fields. Every read past the end
// throws CPlayerError naming what was being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "player/Geometry.h"

class CByteReader {
public:
    CByteReader(std::span<const uint8_t> data, std::string what)
        : m_data(data), m_strWhat(std::move(what)) {}

    uint8_t U8();
    uint16_t U16();
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    float Float();
    double Double();
    // Unsigned and signed bit fields, most significant bit first.
    uint32_t Bits(unsigned count);
    int32_t SignedBits(unsigned count);
    // A 16.16 fixed value of `count` bits.
    double FixedBits(unsigned count) { return SignedBits(count) / 65536.0; }
    void Align() { m_nBit = 0; }
    // A zero-terminated string.
    std::string String();
    std::span<const uint8_t> Bytes(size_t count);
    std::span<const uint8_t> Rest();
    void Skip(size_t count) { Bytes(count); }

    SRect Rect();
    SMatrix Matrix();
    // A colour transform; `alpha` for the form with alpha terms.
    SCxform Cxform(bool alpha);
    // RGB or RGBA colour as 0xAARRGGBB.
    uint32_t Color(bool alpha);

    size_t Position() const { return m_nPos; }
    size_t Remaining() const { return m_data.size() - m_nPos; }
    bool AtEnd() const { return m_nPos >= m_data.size(); }
    [[noreturn]] void Fail(const std::string& why) const;

private:
    void Need(size_t count) const;

    std::span<const uint8_t> m_data;
    std::string m_strWhat;
    size_t m_nPos = 0;
    unsigned m_nBit = 0;
    uint8_t m_nByte = 0;
};
