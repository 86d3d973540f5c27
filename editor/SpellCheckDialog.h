// The dialog "Spelling": steps through the unknown words of a talk bubble's text, showing each in
// its line with the dictionary's suggestions; "Change" puts the chosen word in its place,
// "Ignore" and "Ignore All" leave it. It closes by itself after the last word.
#pragma once

#include <QDialog>

#include "editor/spell/SpellSession.h"

class QLabel;
class QLineEdit;
class QListWidget;

class CSpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    // `session` must have a word to decide on.
    explicit CSpellCheckDialog(CSpellSession session, QWidget* pParent = nullptr);

    const CSpellSession& Session() const { return m_session; }

private:
    // Shows the word to decide on now, or closes when there is none.
    void ShowCurrent();

    CSpellSession m_session;
    QLabel* m_pContext = nullptr;
    QLineEdit* m_pChangeTo = nullptr;
    QListWidget* m_pSuggestions = nullptr;
};
