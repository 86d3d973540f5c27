/*
 * Walks the user through the misspellings of a CSpellSession that the dialog holds as a member.
 * Each button calls the matching session method and then ShowCurrent. ShowCurrent either shows
 * Current() in its line with its suggestions, or accepts the dialog when no word is left. The
 * constructor ends with ShowCurrent so the first word appears at once, and callers read the
 * outcome through Session().
 */
#include "editor/SpellCheckDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

CSpellCheckDialog::CSpellCheckDialog(CSpellSession session, QWidget* pParent)
    : QDialog(pParent), m_session(std::move(session)) {
    setWindowTitle("Spelling");
    setObjectName("spellCheckDialog");
    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(new QLabel("Not in dictionary:", this), 0, 0, 1, 2);
    m_pContext = new QLabel(this);
    m_pContext->setObjectName("spellContext");
    m_pContext->setTextFormat(Qt::RichText);
    m_pContext->setWordWrap(true);
    m_pContext->setFrameShape(QFrame::StyledPanel);
    m_pContext->setMinimumHeight(48);
    pLayout->addWidget(m_pContext, 1, 0, 1, 2);
    auto* pChangeToLabel = new QLabel("Change &to:", this);
    pLayout->addWidget(pChangeToLabel, 2, 0);
    m_pChangeTo = new QLineEdit(this);
    m_pChangeTo->setObjectName("changeTo");
    pChangeToLabel->setBuddy(m_pChangeTo);
    pLayout->addWidget(m_pChangeTo, 2, 1);
    auto* pSuggestionsLabel = new QLabel("Su&ggestions:", this);
    pLayout->addWidget(pSuggestionsLabel, 3, 0, Qt::AlignTop);
    m_pSuggestions = new QListWidget(this);
    m_pSuggestions->setObjectName("suggestions");
    pSuggestionsLabel->setBuddy(m_pSuggestions);
    pLayout->addWidget(m_pSuggestions, 3, 1);
    // A suggestion chosen in the list is copied into the "Change to" field. The Change button
    // reads the field, so the user can still edit a suggestion before it is used.
    connect(m_pSuggestions, &QListWidget::currentTextChanged, m_pChangeTo, &QLineEdit::setText);

    auto* pButtons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* pChange = pButtons->addButton("&Change", QDialogButtonBox::ActionRole);
    pChange->setObjectName("change");
    // As the default button, Change runs when Enter is pressed in the field.
    pChange->setDefault(true);
    QPushButton* pIgnore = pButtons->addButton("&Ignore", QDialogButtonBox::ActionRole);
    pIgnore->setObjectName("ignore");
    QPushButton* pIgnoreAll = pButtons->addButton("Ignore &All", QDialogButtonBox::ActionRole);
    pIgnoreAll->setObjectName("ignoreAll");
    pButtons->addButton(QDialogButtonBox::Close);
    pLayout->addWidget(pButtons, 0, 2, 4, 1);
    connect(pChange, &QPushButton::clicked, this, [this] {
        m_session.Replace(m_pChangeTo->text());
        ShowCurrent();
    });
    // Activating a suggestion has already put its text in the field, so clicking Change replaces
    // the word with it.
    connect(m_pSuggestions, &QListWidget::itemActivated, pChange, &QPushButton::click);
    connect(pIgnore, &QPushButton::clicked, this, [this] {
        m_session.Ignore();
        ShowCurrent();
    });
    connect(pIgnoreAll, &QPushButton::clicked, this, [this] {
        m_session.IgnoreAll();
        ShowCurrent();
    });
    // The Close button has the reject role, so the dialog ends with reject while m_session keeps
    // the replacements already made.
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(460, 260);
    ShowCurrent();
}

void CSpellCheckDialog::ShowCurrent() {
    const SMisspelling* pCurrent = m_session.Current();
    if (pCurrent == nullptr) {
        accept();
        return;
    }
    // The word in its line of the text.
    const QString& text = m_session.Text();
    // The line runs from just after the previous newline to the next newline or the end of the
    // text. For example, in "ab\ncd xy" with the word at 6 and length 2, the start is 2 + 1 = 3
    // and the end is 8, so before is "cd " and after is empty.
    const qsizetype nLineStart = text.lastIndexOf('\n', pCurrent->nStart - 1) + 1;
    qsizetype nLineEnd = text.indexOf('\n', pCurrent->nStart + pCurrent->nLength);
    if (nLineEnd < 0) {
        nLineEnd = text.size();
    }
    const QString before = text.mid(nLineStart, pCurrent->nStart - nLineStart);
    QString after = text.mid(pCurrent->nStart + pCurrent->nLength,
                             nLineEnd - pCurrent->nStart - pCurrent->nLength);
    // Text with CRLF line breaks would otherwise show a stray carriage return.
    if (after.endsWith('\r')) {
        after.chop(1);
    }
    // The parts are escaped separately, so characters such as < and & in the text show literally,
    // and only the word gets the bold red markup.
    m_pContext->setText(before.toHtmlEscaped() + "<b><font color=\"#c00000\">" +
                        pCurrent->strWord.toHtmlEscaped() + "</font></b>" + after.toHtmlEscaped());
    m_pSuggestions->clear();
    m_pSuggestions->addItems(pCurrent->suggestions);
    // Selecting row 0 fires currentTextChanged, which fills the field with the first suggestion.
    // With no suggestions, the field gets the word itself instead of keeping the previous word's
    // text.
    if (m_pSuggestions->count() > 0) {
        m_pSuggestions->setCurrentRow(0);
    } else {
        m_pChangeTo->setText(pCurrent->strWord);
    }
    // Selecting the whole field lets typing replace the proposal at once.
    m_pChangeTo->setFocus();
    m_pChangeTo->selectAll();
}
