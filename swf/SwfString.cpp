/*
 * Keeps strings as UTF-8, cuts them only at character boundaries and writes their bytes one by
 * one.
 */
#include "swf/SwfString.h"

#include "platform/TextCodec.h"
#include "swf/SwfBitWriter.h"

std::string SwfUtf8(std::string_view bytes) {
    // Bytes that Utf8ToUtf16 accepts are kept unchanged; any others are read as Windows-1252.
    return Utf8ToUtf16(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::string CutUtf8(std::string text, size_t room) {
    if (text.size() <= room) {
        return text;
    }
    // Back up over continuation bytes to the start of the character that does not fit.
    while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) {
        --room;
    }
    text.resize(room);
    return text;
}

CSwfString CSwfString::FromUtf16(std::u16string_view text) {
    return CSwfString(Utf16ToUtf8(text));
}

void CSwfString::Write(CSwfBitWriter& writer, bool terminate) const {
    for (char c : m_strBytes) {
        writer.WriteU8(static_cast<unsigned char>(c));
    }
    if (terminate) {
        writer.WriteU8(0);
    }
}
