// Stepping through the unknown words of a bubble text: replacing keeps the later places right,
// ignoring all skips the word's later occurrences, and only replacements change the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/spell/SpellSession.h"

namespace {

// What a step does with the session's current word; the replacement text is used only by kReplace.
enum class EStep { kReplace, kIgnore, kIgnoreAll };

struct SStep {
    EStep step;
    const char* expectedWord;  // the word decided on at this step
    const char* replacement = "";
};

// Opens en_US before every test; without that dictionary SetUp fails and the test body does not
// run.
class SpellSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_checker.Open("en_US")) << "hunspell-en-us missing?"; }
    CSpellChecker m_checker;
};

TEST_F(SpellSession, StepsThroughTheUnknownWordsAndChangesOnlyByReplacing) {
    // The cases cover replacements longer and shorter than the word, ignore-all before a
    // differently capitalised later word, plain ignore, a replacement equal to the word, and a
    // text with no unknown words.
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
        // A new session per case, so an ignore-all from one case cannot hide words in the next.
        CSpellSession session(m_checker, QString::fromUtf8(c.text));
        for (const SStep& step : c.steps) {
            // Null here means the session ran out before the listed steps did; the message names
            // the word that was expected.
            const SMisspelling* pCurrent = session.Current();
            ASSERT_NE(pCurrent, nullptr) << step.expectedWord;
            EXPECT_EQ(pCurrent->strWord, QString::fromUtf8(step.expectedWord));
            // The place is checked against Text() after earlier replacements: get replacing
            // recieve shortens the text by four units, so bluh moves from 8 to 4.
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
        // Every unknown word has been decided, the later Qux having been skipped by IgnoreAll, so
        // nothing is left current.
        EXPECT_EQ(session.Current(), nullptr);
        EXPECT_EQ(session.Text(), QString::fromUtf8(c.expected));
        // Only a Replace that alters the text makes Changed true; Ignore and a same-word Replace
        // leave it false.
        EXPECT_EQ(session.Changed(), c.bChanged);
        // Past the end every step is nothing.
        session.Replace("x");
        // Once nothing is current, further steps must not touch the text.
        session.IgnoreAll();
        EXPECT_EQ(session.Text(), QString::fromUtf8(c.expected));
    }
}

}  // namespace
