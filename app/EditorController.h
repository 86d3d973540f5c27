// The editor's authoring commands on the open project: the talk-bubble text panel and its spell
// check, the frame's sound panel, moving and sizing overlays on the preview with the handles of
// the one being edited, the style window, hotspots, chapter headings, deleted frames,
// zoom regions, keyboard navigation between frames, the frame position display and the history
// of frame edits with its undo and redo. The main window draws frames; this controller changes
// frame records and tells it when to draw again.
#pragma once

#include <QObject>
#include <QPoint>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>

#include "editor/FrameNavigator.h"
#include "editor/OverlayDrag.h"
#include "editor/bubble/BubbleLayout.h"
#include "project/model/FrameInfo.h"

class CBubbleTextPanel;
class CFrameScrollBar;
class IWindowHost;
class CSoundPanel;
class CSpeechVoice;
class CSpellChecker;
class QAction;
class QImage;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QWidget;

class CEditorController : public QObject {
    Q_OBJECT
public:
    explicit CEditorController(IWindowHost& window);
    ~CEditorController() override;

    // The File menu's "&New", "Save &As..." and "&Close" around `pSave`, "&Hide" and the marking
    // of deleted frames in `deletedMenu`, and the editor's menus.
    void BuildMenus(QMenuBar& menuBar, QMenu& fileMenu, QAction* pSave, QMenu& deletedMenu);
    // The side panel with the talk-bubble text box and, switched by "&View Sound", the frame's
    // sound.
    QWidget* BuildSidePanel(QWidget* pParent);
    // The frame position display, for the window's status bar.
    QLabel* PositionLabel() const { return m_pPosition; }
    // Mouse and keys of the preview come here.
    void WatchPreview(QWidget& preview);
    void SetScrollBar(CFrameScrollBar& bar) { m_pScrollBar = &bar; }

    // Draws the shown frame's overlays onto its composed picture and keeps the bubble's layout
    // for the mouse.
    void DrawOverlays(const CFrameInfo& frame, QImage& picture);
    // The handles of the overlay being edited on the shown frame; none while the preview plays.
    SOverlayHandles Handles() const;
    // The shown frame changed: the text panel, the position display and the scroll bar's marks
    // follow it.
    void FrameShown();
    // The playing preview shows `frame`: its bubble is spoken when the frame or the project's
    // "Speak annotated text" asks for it. Stopped, the speech stops too.
    void PreviewShows(const CFrameInfo& frame);
    void PreviewStopped();
    // A project was opened: a fresh history.
    void ProjectOpened();
    // Frame navigation keys (arrows, Page Up/Down, Home, End); false for other keys.
    bool HandleNavigationKey(QKeyEvent& event);

    QUndoStack& History() { return m_history; }
    CFrameNavigator& Navigator() { return m_navigator; }
    bool DeletedHidden() const { return m_bHideDeleted; }
    CBubbleTextPanel* TextPanel() const { return m_pText; }
    CSoundPanel* SoundPanel() const { return m_pSound; }
    bool SoundShown() const;
    // The dialog of "&Style...", "Add/Edit &Chapter" or "Sp&eech..." while it is open.
    QWidget* OpenDialog() const { return m_pDialog; }

    // What "Zoom" sets on the shown frame.
    enum EZoomKind { kZoomRegion, kZoomExportSize, kZoomOut, kZoomFollow };

    // The commands.
    void ToggleDeleted();
    void ToggleHotspot();
    void EditChapter();
    void ShowStyle();
    void GoToChapter(bool bForward);
    void SetZoom(int nKind);
    void ShowZoomSettings();
    void ShowFont();
    void ShowSpeech();
    void ApplyTextFromPanel();
    // Changes `frame`'s record through `change` as one step of the history, shown or not.
    void EditFrame(const QString& what, CFrameInfo& frame,
                   const std::function<void(CFrameRecord&)>& change, int nMergeId = -1);
    // "&View Sound" / "&View Text": the side panel shows the other page.
    void ToggleSidePanel();
    // "&Spell Check" (EditorSpellCheck.cpp): steps through the unknown words of the shown
    // bubble's text; the replacements are one edit.
    void SpellCheck();

private:
    // Changes the shown frame's record through `change` as one step of the history.
    void Edit(const QString& what, const std::function<void(CFrameRecord&)>& change,
              int nMergeId = -1);
    // Puts an edit already made to `frame` (from `before`) into the history.
    void Record(const QString& what, CFrameInfo& frame, const CFrameRecord& before,
                int nMergeId = -1);
    void AfterEdit(CFrameInfo& frame);
    // Makes the text box's text the shown frame's bubble text.
    void ApplyPanelText(const QString& what, int nMergeId);
    // A command that opens a panel brings the one already open to the front instead; true when
    // there was one.
    bool RaiseOpenDialog();
    CSpeechVoice& Voice();
    void GoTo(int64_t nIndex, int nDirection);
    void BuildFrameMenu(QMenuBar& menuBar, QMenu& deletedMenu);
    void BuildHelpMenu(QMenuBar& menuBar);
    void SaveAs();
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
    bool MousePress(QWidget& preview, const QPoint& pos, bool bShift);
    void MouseMove(QWidget& preview, const QPoint& pos);
    void MouseRelease();
    QPoint ToPicture(QWidget& preview, const QPoint& pos) const;
    void UpdateMenus();

    IWindowHost& m_window;
    QUndoStack m_history;
    CFrameNavigator m_navigator;
    std::optional<CBubbleLayout> m_layout;
    bool m_bHideDeleted = false;
    bool m_bShowingText = false;
    // "&Hide Multiple Objects": only the overlay being edited is shown.
    bool m_bHideOthers = false;
    bool m_bEditingHotspot = false;
    // The overlay being edited shows its handles.
    bool m_bSelected = false;

    // A drag on the preview.
    EDragPart m_dragPart = EDragPart::kNone;
    QPoint m_dragStart;
    CFrameRecord m_dragBefore;
    CFrameInfo* m_pDragFrame = nullptr;

    CBubbleTextPanel* m_pText = nullptr;
    CSoundPanel* m_pSound = nullptr;
    QStackedWidget* m_pSide = nullptr;
    QAction* m_pViewSoundAction = nullptr;
    std::unique_ptr<CSpellChecker> m_pSpell;
    CFrameScrollBar* m_pScrollBar = nullptr;
    QLabel* m_pPosition = nullptr;
    QWidget* m_pDialog = nullptr;
    QAction* m_pHotspotAction = nullptr;
    QAction* m_pChapterAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    QAction* m_pHideDeletedAction = nullptr;
    QList<QAction*> m_projectActions;
    std::unique_ptr<CSpeechVoice> m_pVoice;
};
