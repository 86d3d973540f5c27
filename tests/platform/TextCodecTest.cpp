// Conversions between UTF-8 and the program's UTF-16 texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/TextCodec.h"

namespace {

// Each case must convert both ways and give back the same text.
TEST(TextCodec, Utf8BecomesUtf16AndBack) {
    struct SCase {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII with a control", "a\tb", u"a\tb"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20ac"},
        {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A four-byte sequence becomes a surrogate pair of two UTF-16 units, up to the highest
        // code point, U+10FFFF.
        EXPECT_EQ(Utf8ToUtf16(c.utf8), std::optional<std::u16string>(c.utf16));
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(TextCodec, TextThatIsNotUtf8GivesNothing) {
    struct SCase {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a stray continuation byte", "a\x80"},
        {"a lead byte without its continuation", "ab\xC3"},
        {"a cut three-byte sequence", "\xE2\x82"},
        {"an ASCII byte where a continuation belongs", "\xC3(x"},
        {"a lead byte that no sequence starts with", "\xF8\x88\x80\x80\x80"},
        {"an encoded surrogate", "\xED\xA0\x80"},
        {"a zero in two bytes", "\xC0\x80"},
        {"a slash in three bytes", "\xE0\x80\xAF"},
        {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const SCase& c : cases) {
        // Any malformed input, including overlong forms, encoded surrogates and values past
        // U+10FFFF, gives nullopt instead of a text with substitutes.
        EXPECT_EQ(Utf8ToUtf16(c.bytes), std::nullopt) << c.name;
    }
}

// Projects keep 8-bit texts in Windows-1252: every byte reads as one character, and what is
// written back is the same bytes.
TEST(TextCodec, WindowsTextReadsAndWritesTheSameBytes) {
    std::string all;
    // Every byte value from 1 to 255, once each.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::u16string wide = FromWindows1252(all);
    // One UTF-16 unit per byte, so byte b sits at index b - 1.
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(wide[0x80 - 1], u'\u20ac');
    // A byte the code page leaves unassigned maps to the code point of the same value, so it
    // survives the round trip.
    EXPECT_EQ(wide[0x81 - 1], u'\u0081') << "a byte the code page leaves out";
    EXPECT_EQ(wide[0xFC - 1], u'\u00fc');
    // Writing back gives all 255 bytes unchanged.
    EXPECT_EQ(ToWindows1252(wide), std::optional<std::string>(all));
    EXPECT_EQ(Windows1252ToUtf8("Gr\xFC\xDF"
                                "e \x80"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    // A character outside the code page gives nullopt rather than a substitute byte.
    EXPECT_EQ(ToWindows1252(u"\u65e5"), std::nullopt);

    // An address keeps its meaning: what the code page lacks is percent-escaped UTF-8.
    EXPECT_EQ(UrlToWindows1252(u"http://x/Gr\u00fc\u00dfe/\u65e5/\U0001F600"),
              "http://x/Gr\xFC\xDF"
              "e/%E6%97%A5/%F0%9F%98%80");
}

}  // namespace
