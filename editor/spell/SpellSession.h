// One spell check of a talk-bubble text: its unknown words in order, each replaced, ignored
// once or ignored everywhere in the text. Nothing is added to any dictionary.
#pragma once

#include <QSet>
#include <QString>
#include <cstddef>
#include <vector>

#include "editor/spell/SpellChecker.h"

class CSpellSession {
public:
    // Finds the unknown words of `text` with `checker`, which must be open.
    CSpellSession(const CSpellChecker& checker, QString text);

    // The word to decide on now, its place in Text(); null when every word is decided.
    const SMisspelling* Current() const;
    // Puts `word` in place of the current word and moves on.
    void Replace(const QString& word);
    void Ignore();
    // Leaves this and every later occurrence of the current word as it is.
    void IgnoreAll();

    const QString& Text() const { return m_text; }
    // A word was replaced.
    bool Changed() const { return m_bChanged; }

private:
    // Moves to the next word not ignored everywhere.
    void Advance();

    QString m_text;
    std::vector<SMisspelling> m_found;
    std::size_t m_nCurrent = 0;
    QSet<QString> m_ignored;
    bool m_bChanged = false;
};
