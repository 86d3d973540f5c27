/*
 * Converts text between UTF-16, UTF-8 and Windows code page 1252, and escapes text for URLs and
 * markup. Decoding UTF-8 and encoding to 1252 return nothing on input they cannot represent, while
 * the other conversions always succeed: a lone surrogate becomes U+FFFD, and 1252 bytes all map to
 * code units through one 32-entry table for 0x80 to 0x9F.
 */
#include "platform/TextCodec.h"

namespace {

// Code page 1252 at 0x80 to 0x9F; the other bytes are their own code points.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code units below 0x80 or in 0xA0 to 0xFF are their own byte; any other is searched in the table,
// where entry i stands for byte 0x80 + i.
std::optional<char> Windows1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<char>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (k1252High[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

}  // namespace

// Picks the shortest form by range. Worked: U+00E9 is below 0x800, so it gives 0xC0 | 3 = 0xC3 and
// 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    // Worked: the pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
    // four bytes.
    auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Returns nothing on any malformed input: a bad lead or continuation byte, a sequence cut off at
// the end, an overlong form, a value above 0x10FFFF or a surrogate.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            more = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            more = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            more = 3;
        } else {
            return std::nullopt;
        }
        // The continuation bytes would run past the end of the text.
        if (i + more >= text.size()) {
            return std::nullopt;
        }
        for (size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms: 0xC0 0x80 decodes to 0, below the least value 0x80 for two
        // bytes.
        if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        i += more + 1;
        // Values above the basic plane are split into a high and a low surrogate.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Never fails: bytes 0x80 to 0x9F go through the table, every other byte becomes the code unit of
// the same value.
std::u16string FromWindows1252(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x80 && c < 0xA0 ? k1252High[c - 0x80] : static_cast<char16_t>(c));
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
    return Utf16ToUtf8(FromWindows1252(text));
}

// Fails on the first code unit that has no byte in the code page.
std::optional<std::string> ToWindows1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        const std::optional<char> byte = Windows1252Byte(c);
        if (!byte) {
            return std::nullopt;
        }
        out.push_back(*byte);
    }
    return out;
}

// Escapes every byte, even letters, with uppercase hex: 0xC3 becomes "%C3".
void AppendPercentEscaped(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

// Keeps each code unit that 1252 can hold as its byte, unescaped, and percent-escapes the UTF-8 of
// the others. Worked: U+4E2D has no byte, so its UTF-8 bytes E4 B8 AD become "%E4%B8%AD".
std::string UrlToWindows1252(std::u16string_view url) {
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        if (const std::optional<char> byte = Windows1252Byte(url[i])) {
            out.push_back(*byte);
            continue;
        }
        // A surrogate pair is one character.
        const bool pair = url[i] >= 0xD800 && url[i] <= 0xDBFF && i + 1 < url.size() &&
                          url[i + 1] >= 0xDC00 && url[i + 1] <= 0xDFFF;
        AppendPercentEscaped(out, Utf16ToUtf8(url.substr(i, pair ? 2 : 1)));
        i += pair ? 1 : 0;
    }
    return out;
}

// Escapes the five characters that are special in markup, so the result can stand in element
// content or in an attribute value quoted with either quote mark.
std::string MarkupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}
