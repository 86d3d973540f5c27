// An 8-bit SWF string (UTF-8 in SWF 6 movies).
#pragma once

#include <string>
#include <string_view>

class CSwfBitWriter;

// Bytes for a string of the movie: UTF-8 is kept as it is; bytes that are not UTF-8 are taken as
// 8-bit Windows text and converted, so that a movie never holds a string its players cannot read.
std::string SwfUtf8(std::string_view bytes);
// UTF-8 text cut to at most `room` bytes without splitting a character.
std::string CutUtf8(std::string text, size_t room);

class CSwfString {
public:
    CSwfString() = default;
    // Bytes as SwfUtf8 makes them.
    explicit CSwfString(std::string_view bytes) : m_strBytes(SwfUtf8(bytes)) {}
    // Converts UTF-16 to UTF-8; a surrogate pair becomes one 4-byte sequence and a lone
    // surrogate the replacement character U+FFFD.
    static CSwfString FromUtf16(std::u16string_view text);

    // All bytes, then a 0 byte when `terminate` is set.
    void Write(CSwfBitWriter& writer, bool terminate) const;

    const std::string& Bytes() const { return m_strBytes; }
    bool Empty() const { return m_strBytes.empty(); }

private:
    std::string m_strBytes;
};
