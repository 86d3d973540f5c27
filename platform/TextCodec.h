// Conversions between the program's UTF-16 texts, the UTF-8 of movies, console output, text
// files and file names, and the 8-bit Windows text (code page 1252) that projects store
// addresses, targets, font names and the texts of old files in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Surrogate pairs become 4-byte sequences; a lone surrogate becomes U+FFFD, so the result is
// always valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view text);

// Four-byte sequences become surrogate pairs. Text that is not UTF-8 (a stray or missing
// continuation byte, a longer sequence than the value needs, a surrogate or a value past
// U+10FFFF) gives nothing.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// Every byte is a character: 0x80 to 0x9F are the code page's letters and signs (the five it
// leaves out become the control characters of the same value), the others their own code points.
std::u16string FromWindows1252(std::string_view text);
std::string Windows1252ToUtf8(std::string_view text);
// Nothing when a character has no place in the code page.
std::optional<std::string> ToWindows1252(std::u16string_view text);
// Appends every byte as %XX (upper-case hexadecimal).
void AppendPercentEscaped(std::string& out, std::string_view bytes);
// An address for storing: characters of the code page as their bytes, others as the
// percent-escaped bytes of their UTF-8, so that no address is refused or changes its meaning.
std::string UrlToWindows1252(std::u16string_view url);

// Escapes the characters that are special in XML and HTML text and attribute values
// (& < > " '), so one escaper serves pages, manifests and speech markup.
std::string MarkupEscaped(std::string_view text);
