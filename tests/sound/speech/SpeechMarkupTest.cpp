/*
 * Checks SpeechMarkupToSsml, which turns tagged UTF-16 markup into SSML wrapped in a speak
 * element. The first test pairs each input with the expected inner SSML and covers mapped tags,
 * dropped or stray tags, escaping, clamping and interleaving. The second checks that a silence is
 * clamped to 0 through 60000 ms and that each clamp writes a note to the optional notes string.
 */
#include <gtest/gtest.h>

#include "sound/speech/SpeechMarkup.h"

namespace {

TEST(SpeechMarkup, TagsBecomeSsml) {
    struct SCase {
        const char* what;
        std::u16string markup;
        std::string ssml;  // between <speak> and </speak>
    };
    // The rate rows show speed 10 becoming 300%, 0 becoming 100% and absolute −10 becoming 33%;
    // pitch −4 becomes −20%. In the interleaved row the say-as is closed at </emph> and the later
    // </spell> is dropped as a stray.
    const SCase cases[] = {
        {"plain text", u"Hello world", "Hello world"},
        {"silence", u"a<silence msec=\"1000\"/>b", "a<break time=\"1000ms\"/>b"},
        {"rate", u"<rate speed=\"10\">fast</rate>", "<prosody rate=\"300%\">fast</prosody>"},
        {"absolute rate", u"<RATE ABSSPEED='-10'>slow</RATE>",
         "<prosody rate=\"33%\">slow</prosody>"},
        {"pitch", u"<pitch middle=\"-4\">low</pitch>", "<prosody pitch=\"-20%\">low</prosody>"},
        {"volume", u"<volume level=\"50\">soft</volume>", "<prosody volume=\"50%\">soft</prosody>"},
        {"emphasis", u"<emph>now</emph>", "<emphasis>now</emphasis>"},
        {"spelled", u"<spell>ABC</spell>", "<say-as interpret-as=\"characters\">ABC</say-as>"},
        {"an empty volume tag lasts to the end of its element",
         u"<emph>a<volume level=\"20\"/>b</emph>c",
         "<emphasis>a<prosody volume=\"20%\">b</prosody></emphasis>c"},
        {"unknown tags are dropped, their text kept", u"<voice required=\"x\">hi</voice> there",
         "hi there"},
        {"unclosed tags close at the end", u"<emph><rate speed=\"0\">x",
         "<emphasis><prosody rate=\"100%\">x</prosody></emphasis>"},
        {"stray closing tags are ignored", u"a</emph>b", "ab"},
        {"a tag without its end is text", u"1 < 2 & 3", "1 &lt; 2 &amp; 3"},
        {"values out of range are limited", u"<volume level=\"900\">v</volume>",
         "<prosody volume=\"100%\">v</prosody>"},
        {"unusable values are dropped", u"<silence msec=\"soon\"/>x<rate speed=\"\">y</rate>",
         "xy"},
        {"interleaved tags", u"<emph>a<spell>b</emph>c</spell>",
         "<emphasis>a<say-as interpret-as=\"characters\">b</say-as></emphasis>c"},
        {"text outside ASCII", u"Grüße", "Grüße"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The table leaves out the speak wrapper, so it is added on both sides here.
        EXPECT_EQ(SpeechMarkupToSsml(c.markup), "<speak>" + c.ssml + "</speak>");
    }
}

TEST(SpeechMarkup, SilencesAreBoundedAndSaySo) {
    struct SCase {
        std::u16string markup;
        const char* length;  // of the break made
        const char* note;    // empty: none
    };
    // The oversized value shows up in the note as the int64 maximum, so the number is read
    // saturated before it is clamped to 60000.
    const SCase cases[] = {
        {u"<silence msec=\"60000\"/>", "60000ms", ""},
        {u"<silence msec=\"60001\"/>", "60000ms", "a silence of 60001 ms is made 60000 ms long"},
        {u"<silence msec=\"99999999999999999999999\"/>", "60000ms",
         "a silence of 9223372036854775807 ms is made 60000 ms long"},
        {u"<silence msec=\"-5\"/>", "0ms", "a silence of -5 ms is made 0 ms long"},
    };
    for (const SCase& c : cases) {
        std::string notes;
        const std::string ssml = SpeechMarkupToSsml(c.markup, &notes);
        EXPECT_EQ(ssml, "<speak><break time=\"" + std::string(c.length) + "\"/></speak>");
        // find returning 0 means the notes start with the expected text; find("") is always 0, so
        // the next line checks emptiness separately.
        EXPECT_EQ(notes.find(c.note), 0u) << notes;
        EXPECT_EQ(notes.empty(), *c.note == '\0') << notes;
    }
}

}  // namespace
