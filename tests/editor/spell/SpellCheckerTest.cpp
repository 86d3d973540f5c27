/*
 * Checks spelling against hunspell dictionaries through CSpellChecker, and steps through the
 * unknown words of a text with CSpellSession. The SystemDictionary fixture opens en_US before each
 * of its tests. Each session is built on that checker and a text, then driven by Current, Replace,
 * Ignore and IgnoreAll until Current gives null. Results are compared as word lists through Words,
 * and each reported place is checked separately by cutting it out of the text. The last test
 * points the checker at a temporary 8-bit dictionary through QUILLO_DICTIONARY_PATH and then
 * restores the variable.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/spell/SpellChecker.h"
#include "editor/spell/SpellSession.h"
#include "tests/support/TempDir.h"

namespace {

// Keeps only the words, in the order Check reported them, so a case can be written as a plain
// list; places are checked apart from this.
std::vector<QString> Words(const std::vector<SMisspelling>& found) {
    std::vector<QString> words;
    for (const SMisspelling& m : found) {
        words.push_back(m.strWord);
    }
    return words;
}

// The system's American English dictionary, which the install script provides.
class SystemDictionary : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp stops each test of this fixture before it runs against a closed
    // checker; the message names the package that supplies the dictionary.
    void SetUp() override { ASSERT_TRUE(m_checker.Open("en_US")) << "hunspell-en-us missing?"; }
    CSpellChecker m_checker;
};

TEST_F(SystemDictionary, FindsUnknownWordsWithTheirPlaceAndSuggestions) {
    struct SCase {
        const char16_t* text;
        std::vector<QString> unknown;
    };
    // Contractions, times and dates are not flagged; a newline separates words like a space; the
    // inverted question mark and the emoji stay out of the words beside them; empty and
    // punctuation-only texts give nothing.
    const SCase cases[] = {
        {u"The quick brown fox", {}},
        {u"Teh quick brwn fox", {"Teh", "brwn"}},
        {u"Don't click here, it's 12:45 on 2026-12-11.", {}},
        {u"Klick\nthe Buton", {"Klick", "Buton"}},
        {u"\u00bfwrold \U0001F600 recieve?", {"wrold", "recieve"}},
        {u"", {}},
        {u"   ...   ", {}},
    };
    for (const SCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::vector<SMisspelling> found = m_checker.Check(text);
        EXPECT_EQ(Words(found), c.unknown);
        for (const SMisspelling& m : found) {
            // Places are in QString's UTF-16 units, so mid with nStart and nLength must give back
            // exactly the reported word.
            EXPECT_EQ(text.mid(m.nStart, m.nLength), m.strWord) << "the place is in the text";
        }
    }

    const std::vector<SMisspelling> found =
        m_checker.Check(QString::fromUtf16(u"\u00bf \U0001F600 recieve"));
    ASSERT_EQ(found.size(), 1u);
    // Traced: the inverted question mark is one unit, the space one, the emoji a surrogate pair of
    // two, the next space one, so recieve starts at 1 + 1 + 2 + 1 = 5.
    EXPECT_EQ(found[0].nStart, 5) << "UTF-16 units: the emoji counts two";
    ASSERT_FALSE(found[0].suggestions.isEmpty());
    // Suggestions come in the dictionary's order, and the test expects the obvious correction
    // first.
    EXPECT_EQ(found[0].suggestions.front(), "receive");
}

// What a step of the session test does with the word awaiting a decision.
enum class EStep { kReplace, kIgnore, kIgnoreAll };

struct SStep {
    EStep step;
    const char* expectedWord;  // the word decided on at this step
    // Read only for kReplace; the other steps leave it empty.
    const char* replacement = "";
};

// Stepping through the unknown words of a bubble text: replacing keeps the later places right,
// ignoring all skips the word's later occurrences, and only replacements change the text.
TEST_F(SystemDictionary, ASessionStepsThroughTheUnknownWordsAndChangesOnlyByReplacing) {
    const struct {
        const char* name;
        const char* text;
        std::vector<SStep> steps;
        const char* expected;
        bool bChanged;
    } cases[] = {
        {"a longer word moves the later places",
         "Teh wrold is\r\nbig, teh end",
         {{EStep::kReplace, "Teh", "The"},
          {EStep::kReplace, "wrold", "wonderful"},
          {EStep::kReplace, "teh", "the"}},
         "The wonderful is\r\nbig, the end",
         true},
        {"a shorter word too",
         "recieve bluh",
         {{EStep::kReplace, "recieve", "get"}, {EStep::kReplace, "bluh", "blue"}},
         "get blue",
         true},
        {"ignoring all skips the later occurrences only of that word",
         "Qux zorp qux Qux zorp",
         {{EStep::kIgnoreAll, "Qux"},
          {EStep::kIgnore, "zorp"},
          {EStep::kReplace, "qux", "fox"},
          {EStep::kReplace, "zorp", "zoo"}},
         "Qux zorp fox Qux zoo",
         true},
        {"ignoring changes nothing", "Teh end", {{EStep::kIgnore, "Teh"}}, "Teh end", false},
        {"the same word back is no change",
         "Teh end",
         {{EStep::kReplace, "Teh", "Teh"}},
         "Teh end",
         false},
        {"a known text has nothing to decide", "All is well.", {}, "All is well.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The session finds the unknown words itself through the checker; each case gets a fresh
        // one, so an ignore-all choice does not carry over.
        CSpellSession session(m_checker, QString::fromUtf8(c.text));
        for (const SStep& step : c.steps) {
            const SMisspelling* pCurrent = session.Current();
            ASSERT_NE(pCurrent, nullptr) << step.expectedWord;
            EXPECT_EQ(pCurrent->strWord, QString::fromUtf8(step.expectedWord));
            // Places must follow the text as already changed: in the first case teh starts at 19,
            // counting the \r\n as two units, and moves to 23 once wrold becomes wonderful, four
            // units longer.
            EXPECT_EQ(session.Text().mid(pCurrent->nStart, pCurrent->nLength), pCurrent->strWord)
                << "the place is in the text as changed so far";
            switch (step.step) {
                case EStep::kReplace:
                    session.Replace(QString::fromUtf8(step.replacement));
                    break;
                case EStep::kIgnore:
                    session.Ignore();
                    break;
                case EStep::kIgnoreAll:
                    session.IgnoreAll();
                    break;
            }
        }
        // Each case lists exactly as many steps as the session offers words, so nothing may be
        // left current here.
        EXPECT_EQ(session.Current(), nullptr);
        EXPECT_EQ(session.Text(), QString::fromUtf8(c.expected));
        // Changed stays false when the only replacement gives the word back unchanged, so it
        // follows the text and not the count of Replace calls.
        EXPECT_EQ(session.Changed(), c.bChanged);
        // Past the end every step is nothing.
        session.Replace("x");
        // With no current word, Replace and IgnoreAll must leave the text as it is.
        session.IgnoreAll();
        EXPECT_EQ(session.Text(), QString::fromUtf8(c.expected));
    }
}

TEST_F(SystemDictionary, AHugeWordIsNotSentToTheDictionary) {
    const QString huge(100000, u'x');
    // A single word of 100000 units: Check reports nothing and Suggest offers nothing, as the
    // test's name says the word is not handed to the dictionary.
    EXPECT_TRUE(m_checker.Check(huge).empty());
    EXPECT_TRUE(m_checker.Suggest(huge).isEmpty());
}

TEST(SpellChecker, WithoutADictionaryNothingIsChecked) {
    CSpellChecker checker;
    // A language with no dictionary files makes Open fail and leaves the checker closed with an
    // empty language; Check then flags nothing instead of every word.
    EXPECT_FALSE(checker.Open("xx_NOPE"));
    EXPECT_FALSE(checker.IsOpen());
    EXPECT_TRUE(checker.Language().empty());
    EXPECT_TRUE(checker.Check("Teh wrold").empty());
}

// A dictionary of the user's own in an 8-bit encoding, found through the dictionary path.
TEST(SpellChecker, FindsAnEightBitDictionaryOnTheDictionaryPath) {
    CTempDir dir;
    // ASSERT_TRUE inside the lambda returns only from the lambda, which therefore returns void;
    // the test goes on after a failed write.
    auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(QString::fromStdString(dir.File(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The affix file declares ISO8859-1 as the dictionary's encoding and lists the letters tried
    // when building suggestions.
    write("xx_TEST.aff", "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\n");
    // The word-list file starts with its count, 3, and holds straße with its sharp s as a single
    // ISO8859-1 byte.
    write("xx_TEST.dic",
          "3\nstra\xDF"
          "e\nweg\nhaus\n");
    // The previous value is kept, as an empty string when unset, so it can be put back after
    // opening.
    const std::string previous = std::getenv("QUILLO_DICTIONARY_PATH") != nullptr
                                     ? std::getenv("QUILLO_DICTIONARY_PATH")
                                     : "";
    // A colon-separated search list whose first folder does not exist, so the dictionary must be
    // found through a later entry.
    setenv("QUILLO_DICTIONARY_PATH", ("/nonexistent:" + dir.Path().string()).c_str(), 1);
    CSpellChecker checker;
    const bool opened = checker.Open("xx_TEST");
    // Restored before the asserts, so a failed ASSERT cannot leave the variable pointing at the
    // deleted folder for later tests.
    setenv("QUILLO_DICTIONARY_PATH", previous.c_str(), 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(checker.Language(), "xx_TEST");
    // straße must be read through the 8-bit encoding to match; hous is simply unknown; the
    // Cyrillic word, which ISO8859-1 cannot hold, must be reported whole rather than mapped to
    // other letters.
    EXPECT_EQ(Words(checker.Check(QString::fromUtf16(u"stra\u00dfe weg hous \u0441\u0442\u0440"))),
              (std::vector<QString>{"hous", QString::fromUtf16(u"\u0441\u0442\u0440")}))
        << "letters the dictionary's encoding cannot hold are unknown, not mangled";
    // haus is one letter away from hous, so this suggestion comes from the temporary word list.
    EXPECT_TRUE(checker.Suggest("hous").contains("haus"));
}

}  // namespace
