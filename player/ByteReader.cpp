/*
 * Implements the cursor over a byte span. Byte-sized reads advance m_nPos after Need confirms the
 * bytes exist, and bit fields draw from m_nByte, whose unread bit count is m_nBit. Every
 * byte-level read clears m_nBit, so a partly used byte is abandoned and the next bit field starts
 * on a fresh byte. Rect, Matrix and Cxform align before and after, since their bit fields start
 * and end on byte boundaries.
 */
#include "player/ByteReader.h"

#include <bit>
#include <cstring>

#include "player/PlayerError.h"

void CByteReader::Fail(const std::string& why) const {
    throw CPlayerError(m_strWhat + ": " + why + " (at byte " + std::to_string(m_nPos) + ")");
}

void CByteReader::Need(size_t count) const {
    // Written as a subtraction from the size so that a huge count cannot overflow; m_nPos never
    // passes the size, so the difference does not wrap.
    if (count > m_data.size() - m_nPos) {
        Fail("ends early");
    }
}

uint8_t CByteReader::U8() {
    m_nBit = 0;
    Need(1);
    return m_data[m_nPos++];
}

uint16_t CByteReader::U16() {
    m_nBit = 0;
    Need(2);
    const uint16_t v = static_cast<uint16_t>(m_data[m_nPos] | m_data[m_nPos + 1] << 8);
    m_nPos += 2;
    return v;
}

uint32_t CByteReader::U32() {
    m_nBit = 0;
    Need(4);
    uint32_t v = 0;
    // Little-endian: the last byte is shifted in first and ends up highest.
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | m_data[m_nPos + i];
    }
    m_nPos += 4;
    return v;
}

float CByteReader::Float() {
    return std::bit_cast<float>(U32());
}

double CByteReader::Double() {
    // Stored as two little-endian 32-bit halves, the high half first.
    const uint64_t high = U32();
    const uint64_t low = U32();
    return std::bit_cast<double>(high << 32 | low);
}

uint32_t CByteReader::Bits(unsigned count) {
    if (count > 32) {
        Fail("bit field wider than 32 bits");
    }
    uint32_t v = 0;
    for (unsigned i = 0; i < count; ++i) {
        // A fresh byte is loaded only when the last one is used up, so consecutive fields share
        // bytes.
        if (m_nBit == 0) {
            Need(1);
            m_nByte = m_data[m_nPos++];
            m_nBit = 8;
        }
        --m_nBit;
        v = v << 1 | ((m_nByte >> m_nBit) & 1u);
    }
    return v;
}

int32_t CByteReader::SignedBits(unsigned count) {
    const uint32_t v = Bits(count);
    if (count == 0 || count == 32) {
        return static_cast<int32_t>(v);
    }
    const uint32_t sign = 1u << (count - 1);
    // Sign extension: for count 3 and bits 110 (6), (6 ^ 4) − 4 = −2.
    return static_cast<int32_t>((v ^ sign) - sign);
}

std::string CByteReader::String() {
    m_nBit = 0;
    const auto* start = m_data.data() + m_nPos;
    // With no bytes left memchr searches nothing, which also fails. On success the terminator is
    // consumed too.
    const void* end = std::memchr(start, 0, m_data.size() - m_nPos);
    if (end == nullptr) {
        Fail("string without its end");
    }
    const size_t length = static_cast<const uint8_t*>(end) - start;
    std::string s(reinterpret_cast<const char*>(start), length);
    m_nPos += length + 1;
    return s;
}

std::span<const uint8_t> CByteReader::Bytes(size_t count) {
    m_nBit = 0;
    Need(count);
    const auto out = m_data.subspan(m_nPos, count);
    m_nPos += count;
    return out;
}

std::span<const uint8_t> CByteReader::Rest() {
    return Bytes(Remaining());
}

SRect CByteReader::Rect() {
    Align();
    const unsigned n = Bits(5);
    SRect r;
    r.xMin = SignedBits(n);
    r.xMax = SignedBits(n);
    r.yMin = SignedBits(n);
    r.yMax = SignedBits(n);
    Align();
    return r;
}

SMatrix CByteReader::Matrix() {
    Align();
    SMatrix m;
    // Scale and rotate terms each sit behind a flag bit, while the translation is always stored.
    if (Bits(1)) {
        const unsigned n = Bits(5);
        m.a = FixedBits(n);
        m.d = FixedBits(n);
    }
    if (Bits(1)) {
        const unsigned n = Bits(5);
        m.b = FixedBits(n);
        m.c = FixedBits(n);
    }
    const unsigned n = Bits(5);
    m.tx = SignedBits(n);
    m.ty = SignedBits(n);
    Align();
    return m;
}

SCxform CByteReader::Cxform(bool alpha) {
    Align();
    SCxform cx;
    // The add flag comes first in the bits, yet multiply terms are stored before add terms.
    // Multipliers are 8.8 fixed, so 256 reads as 1.0.
    const bool hasAdd = Bits(1) != 0;
    const bool hasMult = Bits(1) != 0;
    const unsigned n = Bits(4);
    if (hasMult) {
        cx.mr = SignedBits(n) / 256.0f;
        cx.mg = SignedBits(n) / 256.0f;
        cx.mb = SignedBits(n) / 256.0f;
        if (alpha) {
            cx.ma = SignedBits(n) / 256.0f;
        }
    }
    if (hasAdd) {
        cx.ar = static_cast<float>(SignedBits(n));
        cx.ag = static_cast<float>(SignedBits(n));
        cx.ab = static_cast<float>(SignedBits(n));
        if (alpha) {
            cx.aa = static_cast<float>(SignedBits(n));
        }
    }
    Align();
    return cx;
}

uint32_t CByteReader::Color(bool alpha) {
    const uint32_t r = U8();
    const uint32_t g = U8();
    const uint32_t b = U8();
    const uint32_t a = alpha ? U8() : 255u;
    // Read in R, G, B, A order and packed as 0xAARRGGBB, with alpha 255 when absent.
    return a << 24 | r << 16 | g << 8 | b;
}
