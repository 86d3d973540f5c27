// Stored texts that are not what they should be, published: 8-bit addresses, targets and font
// names that are not UTF-8, control characters, an address too long for the movie, and bubble
// text that the movie cannot show whole. Every movie must pass the structural parser, and what is
// left out must be named in the publish error text.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/bubble/BubbleLines.h"
#include "project/model/LogFont.h"
#include "tests/publish/PublishFixture.h"
#include "tests/support/TempDir.h"
#include "tests/swf/SwfJudges.h"

namespace {

// Size of every recorded picture; Bubble centres its bubble on (kW / 2, kH / 2) = (80, 60).
constexpr int kW = 160;
constexpr int kH = 120;

// One GetUrl as the parser reports it; the test compares both fields as UTF-8 text.
struct SGetUrl {
    QString url;
    QString target;
};

// Every GetUrl of the movie, in buttons, frames and sprites.
void CollectGetUrls(const QJsonValue& value, std::vector<SGetUrl>& out) {
    // Walks depth-first through arrays and through every member of objects, so GetUrls nested at
    // any depth are found. An object that is itself a GetUrl is recorded before its members are
    // searched.
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) {
            CollectGetUrls(v, out);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    if (object["op"].toString() == "GetUrl") {
        out.push_back({object["url"].toString(), object["target"].toString()});
    }
    // QJsonObject::keys() is sorted, so inside one object the search follows key names, not the
    // order in the movie.
    for (const QString& key : object.keys()) {
        CollectGetUrls(object[key], out);
    }
}

// Builds `count` lines of "line\n", so Lines(3) is 15 characters that end in a newline.
std::u16string Lines(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += u"line\n";
    }
    return text;
}

// Gives the frame a bubble with no format, m_bCountedLines at 0 and no pointer.
void Bubble(CFrameInfo& f, const std::u16string& text) {
    f.m_pText = text;
    f.m_pFormat = std::u16string();
    f.m_bCountedLines = 0;
    f.m_nBubbleX = kW / 2;
    f.m_nBubbleY = kH / 2;
    f.m_nPointerX = kNoPointer;
}

// A mouse hotspot on the exact rectangle (20, 20)-(60, 60) that opens `url`. Both strings are
// stored byte for byte, so cases can hand it bytes that are not UTF-8.
void Hotspot(CFrameInfo& f, std::string url, std::string target) {
    f.m_bHotspot = 1;
    f.m_nHotspotStyle = kHotspotMouse;
    f.m_rcHotspot = {20, 20, 60, 60};
    f.m_bHotspotRectExact = 1;
    f.m_bHotspotUrl = 1;
    f.m_pszHotspotUrl = std::move(url);
    f.m_pszHotspotTarget = std::move(target);
}

class DamagedTextMovieTest : public ::testing::Test {
protected:
    // Each test is skipped, with the reason CSwfJudges::Missing gives, when it reports anything.
    void SetUp() override {
        if (const std::string missing = CSwfJudges::Missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
    }

    CTempDir m_Dir;
    CScriptedPrompter m_Prompter;
};

TEST_F(DamagedTextMovieTest, EveryMovieParsesAndWhatIsLeftOutIsNamed) {
    struct SCase {
        const char* name;
        std::function<void(CFrameInfo&)> edit;
        std::vector<SGetUrl> urls;  // the movie's GetUrl actions, in order
        const char* error;          // in the publish error text; null: no error
    };
    // Nine bytes of prefix and 30000 high bytes, more than one address in the movie can hold.
    const std::string longUrl = "http://x/" + std::string(30000, '\x80');
    const std::vector<SCase> cases = {
        {"Windows letters in a hotspot's address and target",
         [](CFrameInfo& f) {
             // The literal is split after \xDF so that the hex escape does not swallow the
             // following "e".
             Hotspot(f,
                     "http://x/Gr\xFC\xDF"
                     "e \x80",
                     "Fen\xEAtre");
         },
         {{QString::fromUtf8("http://x/Grüße €"), QString::fromUtf8("Fenêtre")}},
         nullptr},
        {"control bytes and code points the code page leaves out",
         [](CFrameInfo& f) {
             // The explicit length 7 keeps the embedded \0: a, 01, b, 00, c, 81, 7F. The splits
             // after \x01 and \x02 stop those escapes from eating "b" and "a".
             Hotspot(f,
                     std::string("a\x01"
                                 "b\0c\x81\x7F",
                                 7),
                     "_bl\x02"
                     "ank");
         },
         {{"a%01b%00c%C2%81%7F", "_blank"}},
         nullptr},
        {"bytes that are no UTF-8 in the frame's own address",
         [](CFrameInfo& f) {
             // The frame's own address rather than a hotspot's, with the same GetUrl check.
             f.m_bFrameUrl = 1;
             f.m_pszFrameUrl = "http://x/\xFF\xFE\xC3";
             f.m_pszFrameTarget = "_blank";
         },
         {{QString::fromUtf8("http://x/ÿþÃ"), "_blank"}},
         nullptr},
        {"an address that the movie cannot hold",
         [&longUrl](CFrameInfo& f) { Hotspot(f, longUrl, "_blank"); },
         {},
         "The address of the hotspot on frame 2 is left out"},
        {"a bubble font named in Windows letters",
         [](CFrameInfo& f) {
             // Text and a font name outside ASCII must publish with no error and no GetUrl.
             Bubble(f, u"Caf\u00e9");
             CLogFont font = CLogFont::Default();
             font.SetFaceName("Ari\xE0l \x9F");
             f.m_pFont = font;
         },
         {},
         nullptr},
        {"more lines than the picture has room for",
         [](CFrameInfo& f) { Bubble(f, Lines(40)); },
         {},
         "The talk bubble of frame 2 has 40 lines and the picture has room for"},
        {"more text than a bubble holds",
         [](CFrameInfo& f) { Bubble(f, Lines(int(kMaxBubbleLines) + 7)); },
         {},
         "is longer than a bubble holds: its last 35 characters"},
    };
    // Each case records three fresh frames and edits only index 1, which the error texts call
    // frame 2. The colours 0x304050, 0x6080A0 and 0x90C0F0 are distinct with no carry between
    // bytes.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryRecording rec(m_Dir.Path().string(), kW, kH);
        for (int i = 0; i < 3; ++i) {
            rec.Fill(0, 0, kW - 1, kH - 1, 0x304050u * uint32_t(i + 1));
            CFrameInfo& frame = rec.Capture(0, 0, kW - 1, kH - 1, 50);
            if (i == 1) {
                c.edit(frame);
            }
        }
        // ASSERT here ends the whole test, not only this case.
        ASSERT_TRUE(rec.Finish());
        const SPublished pub = Publish(rec, m_Prompter, m_Dir.File("damaged"),
                                       [](CPublishSettings& s) { s.m_bCreateWebPage = false; });
        // The expected error is matched as a substring; a null error requires an empty error text.
        if (c.error) {
            EXPECT_NE(pub.results.strError.find(c.error), std::string::npos)
                << pub.results.strError;
        } else {
            EXPECT_EQ(pub.results.strError, "");
        }
        const SJudgeRun parsed = CSwfJudges::Parse(pub.movie);
        ExpectCleanParse(parsed);
        std::vector<SGetUrl> urls;
        CollectGetUrls(parsed.json["tags"], urls);
        // The counts are checked first so the loop indexes both vectors in range.
        ASSERT_EQ(urls.size(), c.urls.size());
        for (std::size_t i = 0; i < urls.size(); ++i) {
            EXPECT_EQ(urls[i].url.toStdString(), c.urls[i].url.toStdString());
            EXPECT_EQ(urls[i].target.toStdString(), c.urls[i].target.toStdString());
        }
    }
}

}  // namespace
