/*
 * Walks through the unknown words found once at construction, with m_nCurrent as the index of the
 * word to decide on. Replacing a word edits the text and shifts the starts of all later words, and
 * Advance skips words ignored everywhere.
 */
#include "editor/spell/SpellSession.h"

CSpellSession::CSpellSession(const CSpellChecker& checker, QString text)
    : m_text(std::move(text)), m_found(checker.Check(m_text)) {}

const SMisspelling* CSpellSession::Current() const {
    return m_nCurrent < m_found.size() ? &m_found[m_nCurrent] : nullptr;
}

void CSpellSession::Replace(const QString& word) {
    const SMisspelling* pCurrent = Current();
    if (pCurrent == nullptr) {
        return;
    }
    m_text.replace(pCurrent->nStart, pCurrent->nLength, word);
    // Later starts move by the length difference. For example, replacing "recieveing" (10 units)
    // with "receiving" (9) moves each later start back by one.
    const qsizetype nShift = word.size() - pCurrent->nLength;
    for (std::size_t i = m_nCurrent + 1; i < m_found.size(); ++i) {
        m_found[i].nStart += nShift;
    }
    // Replacing a word with itself does not count as a change.
    m_bChanged = m_bChanged || word != pCurrent->strWord;
    Advance();
}

void CSpellSession::Ignore() {
    if (Current() != nullptr) {
        Advance();
    }
}

void CSpellSession::IgnoreAll() {
    if (const SMisspelling* pCurrent = Current()) {
        m_ignored.insert(pCurrent->strWord);
        Advance();
    }
}

void CSpellSession::Advance() {
    ++m_nCurrent;
    while (m_nCurrent < m_found.size() && m_ignored.contains(m_found[m_nCurrent].strWord)) {
        ++m_nCurrent;
    }
}
