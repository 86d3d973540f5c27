// The editor's side panel: the talk-bubble text box with its font and speech, and the frame's
// sound, switched by "&View Sound"; the playing preview speaks the bubbles.
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/EditorController.h"
#include "app/WindowHost.h"
#include "editor/BubbleTextPanel.h"
#include "editor/NewOverlays.h"
#include "editor/SoundPanel.h"
#include "editor/SpeechDialog.h"
#include "editor/StyleDialog.h"
#include "project/model/BubbleStyle.h"
#include "project/model/DemoProject.h"
#include "project/model/TalkBubble.h"
#include "sound/speech/PulseSpeechOutput.h"
#include "sound/speech/SpeechService.h"

namespace {

// Typing into one frame's text box is one step of the history.
constexpr int kTextMergeId = 1;

}  // namespace

// The text page is added first, at index 0, which ToggleSidePanel relies on to switch back from
// the sound page.
QWidget* CEditorController::BuildSidePanel(QWidget* pParent) {
    m_pSide = new QStackedWidget(pParent);
    auto* pPanel = new QWidget(m_pSide);
    auto* pLayout = new QVBoxLayout(pPanel);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(new QLabel("Talk bubble text:", pPanel));
    m_pText = new CBubbleTextPanel(pPanel);
    pLayout->addWidget(m_pText, 1);
    m_pSide->addWidget(pPanel);
    m_pSound = new CSoundPanel(m_pSide);
    m_pSide->addWidget(m_pSound);
    connect(m_pText, &CBubbleTextPanel::TextEdited, this, &CEditorController::ApplyTextFromPanel);
    connect(m_pText, &CBubbleTextPanel::WrapChanged, this, [this](bool bWrap) {
        // The panel reports wrapping on, but the record stores the inverse as m_bNoWrap.
        Edit("Wrap Text", [bWrap](CFrameRecord& r) { r.m_bNoWrap = bWrap ? 0 : 1; });
    });
    connect(m_pText, &CBubbleTextPanel::AlignChanged, this, [this](int nAlign) {
        Edit("Alignment",
             [nAlign](CFrameRecord& r) { r.m_nTextAlign = static_cast<uint8_t>(nAlign); });
    });
    connect(m_pText, &CBubbleTextPanel::FontRequested, this, &CEditorController::ShowFont);
    connect(m_pText, &CBubbleTextPanel::SpeechRequested, this, &CEditorController::ShowSpeech);
    connect(m_pText, &CBubbleTextPanel::SpellCheckRequested, this, &CEditorController::SpellCheck);
    // The position label is made here but not placed in the side panel; the window gets it through
    // PositionLabel for the status bar.
    m_pPosition = new QLabel(pParent);
    m_pPosition->setObjectName("framePosition");
    m_pSide->setMinimumWidth(180);
    return m_pSide;
}

bool CEditorController::SoundShown() const {
    return m_pSide != nullptr && m_pSide->currentWidget() == m_pSound;
}

void CEditorController::ToggleSidePanel() {
    if (m_pSide == nullptr) {
        return;
    }
    // The page is switched first, so SoundShown already gives the new state when the action's text
    // is chosen. FrameShown then fills in the page that is now visible.
    m_pSide->setCurrentWidget(SoundShown() ? m_pSide->widget(0) : m_pSound);
    m_pViewSoundAction->setText(SoundShown() ? "&View Text" : "&View Sound");
    FrameShown();
}

void CEditorController::ApplyTextFromPanel() {
    // Each typing change carries the same merge id, so consecutive edits to the text can merge
    // into one history step.
    ApplyPanelText("Text", kTextMergeId);
}

void CEditorController::ApplyPanelText(const QString& what, int nMergeId) {
    if (m_pText == nullptr || m_window.ShownFrameRecord() == nullptr) {
        return;
    }
    // A bubble edit selects the bubble, never the hotspot, and selects it only while there is
    // text, so that its handles show.
    m_bEditingHotspot = false;
    const std::u16string text = m_pText->Text();
    m_bSelected = !text.empty();
    const std::vector<std::u16string> lines = m_pText->Lines();
    const CDemoProject& project = m_window.Project();
    // m_bShowingText is true only for the length of the edit.
    m_bShowingText = true;
    Edit(
        what,
        [&](CFrameRecord& r) {
            // Empty text removes both the text and its line format from the record.
            if (text.empty()) {
                r.m_pText.reset();
                r.m_pFormat.reset();
                return;
            }
            // A record without a bubble gets the project's first-bubble settings before its lines
            // are laid out, and is then kept inside the picture.
            const bool bFirst = !r.HasTalkBubble();
            r.m_pText = text;
            if (bFirst) {
                ApplyFirstText(r, project);
            }
            // Lines are wrapped to the project's bubble width unless m_bNoWrap is set, in which
            // case the panel's lines are stored as they are.
            r.m_pFormat = EncodeBubbleLines(
                r.m_bNoWrap == 0 ? WrapBubbleLines(lines, r, project, BubbleWrapWidth(project))
                                 : lines);
            r.m_bCountedLines = 1;
            if (bFirst) {
                KeepBubbleInside(r, project);
            }
        },
        nMergeId);
    m_bShowingText = false;
}

void CEditorController::ShowFont() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr || !pFrame->HasTalkBubble()) {
        return;
    }
    // The dialog starts from the frame's own font, or from the project's current font when the
    // frame has none.
    const CLogFont current = pFrame->m_pFont.value_or(m_window.Project().m_CurrentFont);
    auto* pDialog = new QFontDialog(FontFromLog(current), &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setWindowTitle("Font");
    connect(pDialog, &QFontDialog::fontSelected, this, [this, current](const QFont& font) {
        // The chosen font becomes both the project's current font, for later bubbles, and the
        // frame's font.
        const CLogFont chosen = LogFromFont(font, current);
        m_window.Project().m_CurrentFont = chosen;
        Edit("Font", [&chosen](CFrameRecord& r) { r.m_pFont = chosen; });
    });
    pDialog->open();
}

void CEditorController::ShowSpeech() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    // Unlike the other panels, an open dialog here makes the command do nothing rather than raise
    // that dialog.
    if (pFrame == nullptr || !pFrame->HasTalkBubble() || m_pDialog != nullptr) {
        return;
    }
    auto speak = [this](const std::u16string& text) -> std::string {
        // Empty text speaks the shown frame's own speech text. The callback returns an empty
        // string on success and a message otherwise.
        const SSpeechText spoken =
            text.empty() ? SpeechTextOf(*m_window.ShownFrameRecord()) : SpeechTextFrom(text, true);
        switch (Voice().Speak(spoken)) {
            case ESpeechResult::kOk:
                return {};
            case ESpeechResult::kUnavailable:
                return "The speech engine is not available.";
            case ESpeechResult::kFailed:
                break;
        }
        return "The text could not be spoken.";
    };
    auto* pDialog = new CSpeechDialog(pFrame->m_pSpeech.value_or(u""), pFrame->m_bSpeak != 0, speak,
                                      &m_window.Widget());
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pDialog = pDialog;
    connect(pDialog, &QDialog::finished, this, [this, pDialog](int nResult) {
        m_pDialog = nullptr;
        // Any speech still playing from the dialog is cancelled on close, whether the dialog was
        // accepted or not.
        if (m_pVoice) {
            m_pVoice->Cancel();
        }
        if (nResult != QDialog::Accepted) {
            return;
        }
        const std::u16string speech = pDialog->Speech();
        const bool bSpeak = pDialog->SpeakSet();
        Edit("Speech", [&](CFrameRecord& r) {
            // Empty speech text removes the field from the record.
            r.m_pSpeech = speech.empty() ? std::nullopt : std::optional(speech);
            r.m_bSpeak = bSpeak ? 1 : 0;
        });
    });
    pDialog->open();
}

CSpeechVoice& CEditorController::Voice() {
    // The voice and its output are made on first use.
    if (!m_pVoice) {
        m_pVoice = std::make_unique<CSpeechVoice>(std::make_unique<CPulseSpeechOutput>());
    }
    return *m_pVoice;
}

void CEditorController::PreviewShows(const CFrameInfo& frame) {
    if (frame.HasTalkBubble()) {
        SpeakBubble(Voice(), frame, m_window.Project().m_Settings.m_bSpeakText != 0);
    }
}

void CEditorController::PreviewStopped() {
    // Stopping does not create the voice; there is nothing to cancel if nothing has been spoken.
    if (m_pVoice) {
        m_pVoice->Cancel();
    }
}
