// "&Spell Check" of the editor: the shown bubble's text through the system's dictionary.
#include <QMainWindow>

#include "app/EditorController.h"
#include "app/WindowHost.h"
#include "editor/BubbleTextPanel.h"
#include "editor/SpellCheckDialog.h"
#include "editor/spell/SpellChecker.h"
#include "platform/Prompter.h"

void CEditorController::SpellCheck() {
    CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || m_pText == nullptr || RaiseOpenDialog()) {
        return;
    }
    m_window.StopPlaying();
    if (!m_pSpell) {
        m_pSpell = std::make_unique<CSpellChecker>();
    }
    if (!m_pSpell->IsOpen() && !m_pSpell->Open()) {
        m_window.Prompter().Warning(CSpellChecker::kUnavailable, "Quillo Warning");
        return;
    }
    CSpellSession session(*m_pSpell, m_pText->toPlainText());
    if (session.Current() == nullptr) {
        m_window.Prompter().Info(CSpellChecker::kNoErrors, "Quillo");
        return;
    }
    auto* pDialog = new CSpellCheckDialog(std::move(session), &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pDialog = pDialog;
    connect(pDialog, &QDialog::finished, this, [this, pDialog, pFrame](int result) {
        m_pDialog = nullptr;
        // The words replaced before the dialog was closed stay replaced.
        if (pDialog->Session().Changed() && m_window.ShownFrameRecord() == pFrame) {
            m_pText->ShowText(pDialog->Session().Text().toStdU16String(), pFrame->m_bNoWrap == 0,
                              pFrame->m_nTextAlign);
            ApplyPanelText("Spell Check", -1);
        }
        // The dialog closes by itself after the last unknown word.
        if (result == QDialog::Accepted) {
            m_window.Prompter().Info(CSpellChecker::kComplete, "Quillo");
        }
    });
    pDialog->open();
}
