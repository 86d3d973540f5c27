/*
 * Handles frame editing in the main window. It adds the file, edit, mouse, zoom and help menu
 * entries, turns those actions and the navigation keys into frame moves and frame edits, and keeps
 * the menus in step with the frame being shown. Every edit goes through Edit or EditFrame: these
 * change the CFrameRecord, may adjust its duration, and push a CFrameEditCommand onto m_history
 * with a callback to AfterEdit. AfterEdit records the edit with the navigator, marks the project
 * modified and shows the frame again. The project, the shown frame, the settings and the recorder
 * all come from the IWindowHost.
 */
#include "app/EditorController.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <filesystem>

#include "app/RecordingController.h"
#include "app/WindowHost.h"
#include "editor/BubbleTextPanel.h"
#include "editor/FrameEditCommand.h"
#include "editor/FrameScrollBar.h"
#include "editor/MouseEdits.h"
#include "editor/SoundPanel.h"
#include "editor/spell/SpellChecker.h"
#include "platform/Prompter.h"
#include "project/file/ProjectFile.h"
#include "project/model/Chapter.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameTiming.h"
#include "settings/SettingsFiles.h"
#include "sound/speech/SpeechService.h"

namespace fs = std::filesystem;

namespace {

// Keys that move more than one frame.
constexpr int kPageFrames = 10;

const char* const kKeyReference =
    "<table>"
    "<tr><td>Left / Right</td><td>previous / next frame (preview focused)</td></tr>"
    "<tr><td>Page Up / Page Down</td><td>ten frames back / on</td></tr>"
    "<tr><td>Home / End</td><td>first / last frame</td></tr>"
    "<tr><td>Delete</td><td>mark the frame deleted, or not deleted again (preview "
    "focused)</td></tr>"
    "<tr><td>Ctrl+Shift+Left / Right</td><td>previous / next chapter</td></tr>"
    "<tr><td>Ctrl+Shift+Z / Ctrl+Shift+Y</td><td>undo / redo a frame edit</td></tr>"
    "<tr><td>Alt+S</td><td>style of the bubble, hotspot and frame effects</td></tr>"
    "<tr><td>Alt+H</td><td>add or remove the hotspot</td></tr>"
    "<tr><td>Alt+R</td><td>add or edit the chapter heading</td></tr>"
    "<tr><td>Alt+D</td><td>insert a duplicate frame</td></tr>"
    "<tr><td>Alt+Z</td><td>switch between the edited and the recorded picture</td></tr>"
    "<tr><td>Alt+P</td><td>play the frames from this one; again: stop</td></tr>"
    "<tr><td>Alt+T</td><td>the frame's sound or the bubble text in the side panel</td></tr>"
    "<tr><td>F7</td><td>spell check of the bubble text</td></tr>"
    "<tr><td>Alt+X / Alt+Y / Alt+N / Alt+K</td><td>zoom to region / to export size / out / "
    "following the cursor</td></tr>"
    "<tr><td>Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+W, Ctrl+F, Ctrl+E</td>"
    "<td>in the text box: undo, redo, cut, copy, paste, select all, wrap, font, speech</td></tr>"
    "<tr><td>Mouse on the preview</td><td>drag the bubble, its pointer tip, the hotspot or a "
    "hotspot corner; Shift+drag from the bubble gives it a pointer</td></tr>"
    "</table>";

}  // namespace

CEditorController::CEditorController(IWindowHost& window) : m_window(window) {
    // An undo limit of 0 means QUndoStack keeps every step.
    m_history.setUndoLimit(0);
}

CEditorController::~CEditorController() = default;

void CEditorController::BuildMenus(QMenuBar& menuBar, QMenu& fileMenu, QAction* pSave,
                                   QMenu& deletedMenu) {
    // The menu's actions are captured before anything is inserted, so the positions found below
    // refer to the menu as it was.
    const QList<QAction*> fileActions = fileMenu.actions();
    auto* pNew = new QAction("&New", &fileMenu);
    pNew->setShortcut(QKeySequence("Ctrl+N"));
    // New goes first in the menu. On an empty menu, inserting before null appends it.
    fileMenu.insertAction(fileActions.isEmpty() ? nullptr : fileActions.first(), pNew);
    connect(pNew, &QAction::triggered, this, [this] {
        if (m_window.HasProject()) {
            m_window.RestartWith({});
        }
    });
    const qsizetype nSave = fileActions.indexOf(pSave);
    // Save As and Close go right after Save. If Save is missing or is the last action, pAfterSave
    // is null and both are appended.
    QAction* pAfterSave =
        nSave >= 0 && nSave + 1 < fileActions.size() ? fileActions[nSave + 1] : nullptr;
    auto* pSaveAs = new QAction("Save &As...", &fileMenu);
    fileMenu.insertAction(pAfterSave, pSaveAs);
    connect(pSaveAs, &QAction::triggered, this, &CEditorController::SaveAs);
    auto* pClose = new QAction("&Close", &fileMenu);
    fileMenu.insertAction(pAfterSave, pClose);
    connect(pClose, &QAction::triggered, this, [this] {
        if (m_window.HasProject()) {
            m_window.RestartWith({});
        }
    });
    // Save As and Close become project actions, so UpdateMenus enables them only while a frame is
    // shown.
    m_projectActions << pSaveAs << pClose;

    BuildFrameMenu(menuBar, deletedMenu);
    QMenu* pTextMenu = menuBar.addMenu("Text");
    // The Text menu is filled only if the text panel exists when the menus are built; otherwise it
    // stays empty.
    if (m_pText != nullptr) {
        m_pText->FillMenu(*pTextMenu);
    }
    BuildHelpMenu(menuBar);
    UpdateMenus();
}

void CEditorController::BuildFrameMenu(QMenuBar& menuBar, QMenu& deletedMenu) {
    QMenu* pEdit = menuBar.addMenu("Ed&it");
    QAction* pUndo = m_history.createUndoAction(pEdit, "Undo Frame Edit");
    pUndo->setShortcut(QKeySequence("Ctrl+Shift+Z"));
    pEdit->addAction(pUndo);
    QAction* pRedo = m_history.createRedoAction(pEdit, "Redo Frame Edit");
    pRedo->setShortcut(QKeySequence("Ctrl+Shift+Y"));
    pEdit->addAction(pRedo);
    pEdit->addSeparator();

    // Every action made through add joins m_projectActions, so all of them are disabled when no
    // frame is shown. An empty key sets no shortcut.
    auto add = [&](QMenu* pMenu, const QString& text, const QString& key, auto slot) {
        QAction* pAction = pMenu->addAction(text);
        if (!key.isEmpty()) {
            pAction->setShortcut(QKeySequence(key));
        }
        connect(pAction, &QAction::triggered, this, slot);
        m_projectActions << pAction;
        return pAction;
    };
    add(pEdit, "&Style...", "Alt+S", [this] { ShowStyle(); });
    m_pHotspotAction = add(pEdit, "Add &Hotspot", "Alt+H", [this] { ToggleHotspot(); });
    m_pChapterAction = add(pEdit, "Add &Chapter", "Alt+R", [this] { EditChapter(); });
    QMenu* pChapters = pEdit->addMenu("C&hapters");
    add(pChapters, "&Next", "Ctrl+Shift+Right", [this] { GoToChapter(true); });
    add(pChapters, "&Previous", "Ctrl+Shift+Left", [this] { GoToChapter(false); });
    pEdit->addSeparator();
    // The Delete key marks frames while the preview has the focus; in the text box it deletes
    // text.
    QAction* pFirstDeleted =
        deletedMenu.actions().isEmpty() ? nullptr : deletedMenu.actions().first();
    // The text after the tab only displays Del in the menu; the action itself has no shortcut.
    m_pDeleteAction = add(&deletedMenu, "&Mark Deleted\tDel", "", [this] { ToggleDeleted(); });
    deletedMenu.insertAction(pFirstDeleted, m_pDeleteAction);
    m_pDeleteAction->setCheckable(true);
    // Toggling Hide re-runs GoTo on the current frame with direction 1. If that frame is deleted
    // and now hidden, the view moves to the nearest shown frame.
    m_pHideDeletedAction = add(&deletedMenu, "&Hide", "", [this](bool bHide) {
        m_bHideDeleted = bHide;
        if (m_window.HasProject()) {
            GoTo(m_window.ShownFrame(), 1);
        }
    });
    m_pHideDeletedAction->setCheckable(true);
    deletedMenu.insertAction(pFirstDeleted, m_pHideDeletedAction);
    deletedMenu.insertSeparator(pFirstDeleted);
    QAction* pHideOthers = add(pEdit, "&Hide Multiple Objects", "Alt+M", [this](bool bHide) {
        m_bHideOthers = bHide;
        m_window.RedrawOverlays();
    });
    pHideOthers->setCheckable(true);
    m_pViewSoundAction = add(pEdit, "&View Sound", "Alt+T", [this] { ToggleSidePanel(); });
    add(pEdit, "&Undo Edit", "Alt+Z", [this] {
        const CFrameInfo* pFrame = m_window.ShownFrameRecord();
        if (pFrame != nullptr && pFrame->m_pPicture) {
            // The flag flips between 0 and 1. Frames without a picture are left alone.
            Edit("Undo Edit",
                 [](CFrameRecord& r) { r.m_bPictureUndone = r.m_bPictureUndone ? 0 : 1; });
        }
    });

    QMenu* pMouse = menuBar.addMenu("Mouse");
    for (auto [text, command] :
         {std::pair{"&None", EMouseCommand::kNone},
          std::pair{"&Down Click", EMouseCommand::kDownClick},
          std::pair{"&Up Click", EMouseCommand::kUpClick}, std::pair{"&Hide", EMouseCommand::kHide},
          std::pair{"&Restore", EMouseCommand::kRestore}}) {
        if (command == EMouseCommand::kHide) {
            pMouse->addSeparator();
        }
        add(pMouse, text, "", [this, command] {
            const CFrameInfo* pFrame = m_window.ShownFrameRecord();
            if (pFrame == nullptr) {
                return;
            }
            CFrameRecord trial = *pFrame;
            // Only a real change is an edit.
            if (ApplyMouseCommand(trial, command)) {
                // The copy above only tests whether the command changes anything. Here the command
                // is applied to the real record inside Edit, so the change enters the undo
                // history.
                Edit("Mouse", [command](CFrameRecord& r) { ApplyMouseCommand(r, command); });
            }
        });
    }

    QMenu* pZoom = menuBar.addMenu("Zoom");
    add(pZoom, "&Zoom to Region", "Alt+X", [this] { SetZoom(kZoomRegion); });
    add(pZoom, "Zoom to &Export Size", "Alt+Y", [this] { SetZoom(kZoomExportSize); });
    add(pZoom, "Zoom &Out", "Alt+N", [this] { SetZoom(kZoomOut); });
    add(pZoom, "Zoom &Settings...", "", [this] { ShowZoomSettings(); });
    add(pZoom, "Vantazoom (tm)", "Alt+K", [this] { SetZoom(kZoomFollow); });
}

void CEditorController::BuildHelpMenu(QMenuBar& menuBar) {
    QMenu* pHelp = menuBar.addMenu("He&lp");
    connect(pHelp->addAction("&Keys..."), &QAction::triggered, this, [this] {
        // The key reference is an HTML table, so the box is switched to rich text.
        QMessageBox box(QMessageBox::NoIcon, "Quillo Keys", kKeyReference, QMessageBox::Ok,
                        &m_window.Widget());
        box.setTextFormat(Qt::RichText);
        box.exec();
    });
    connect(pHelp->addAction("&About"), &QAction::triggered, this, [this] {
        QMessageBox::about(
            &m_window.Widget(), "About Quillo",
            QString("<b>Quillo %1</b><br>An authoring tool for software demonstrations.<br><br>"
                    "Built with: Qt %2 (LGPL 3), zlib (zlib licence), libjpeg-turbo (IJG and "
                    "BSD licences), libzip (BSD licence), FFmpeg (LGPL 2.1), PulseAudio client "
                    "library (LGPL 2.1), espeak-ng (GPL 3), LAME (LGPL 2), libcurl (curl "
                    "licence), Hunspell (MPL 1.1 / GPL 2 / LGPL 2.1), libunwind (MIT licence), "
                    "xcb (MIT licence), fontconfig (MIT licence).")
                .arg(QUILLO_VERSION_TEXT)
                .arg(qVersion()));
    });
}

void CEditorController::ProjectOpened() {
    // The history is cleared so that undo cannot reach frames of the previously open project.
    m_history.clear();
    m_navigator = {};
    m_layout.reset();
    m_bSelected = false;
    UpdateMenus();
}

void CEditorController::FrameShown() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    // The text panel is not refilled while m_bShowingText is set. A frame without a talk bubble
    // shows empty text.
    if (m_pText != nullptr && !m_bShowingText) {
        m_pText->ShowText(pFrame->HasTalkBubble() ? pFrame->m_pText.value_or(u"") : u"",
                          pFrame->m_bNoWrap == 0, pFrame->m_nTextAlign);
    }
    if (m_pPosition != nullptr) {
        // Start times are recomputed before the position text is built. The frame number shown is
        // one-based.
        UpdateStartTimes(m_window.Project());
        m_pPosition->setText(QString::fromStdString(FramePositionText(
            static_cast<int32_t>(m_window.ShownFrame()) + 1, pFrame->m_nStartTime)));
    }
    if (SoundShown()) {
        m_pSound->ShowFrame(m_window.Project(), *pFrame);
    }
    if (m_pScrollBar != nullptr) {
        // Deleted frames are found by walking the linked list from FirstFrame and counting indexes
        // along the way.
        std::vector<uint32_t> deleted;
        uint32_t nIndex = 0;
        for (const CFrameInfo* p = m_window.Project().FirstFrame(); p != nullptr;
             p = p->m_pNext, ++nIndex) {
            if (p->m_bDeleted) {
                deleted.push_back(nIndex);
            }
        }
        m_pScrollBar->SetDeletedFrames(std::move(deleted), m_window.Project().FrameCount());
    }
    UpdateMenus();
}

void CEditorController::UpdateMenus() {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    for (QAction* pAction : m_projectActions) {
        pAction->setEnabled(pFrame != nullptr);
    }
    if (m_pHotspotAction != nullptr) {
        // The hotspot and chapter labels switch between adding and removing or editing, according
        // to the shown frame.
        m_pHotspotAction->setText(pFrame != nullptr && pFrame->HasHotspot() ? "Remove &Hotspot"
                                                                            : "Add &Hotspot");
    }
    if (m_pChapterAction != nullptr) {
        m_pChapterAction->setText(pFrame != nullptr && pFrame->HasChapter() ? "Edit &Chapter"
                                                                            : "Add &Chapter");
    }
    if (m_pDeleteAction != nullptr) {
        m_pDeleteAction->setChecked(pFrame != nullptr && pFrame->m_bDeleted != 0);
    }
}

void CEditorController::Edit(const QString& what, const std::function<void(CFrameRecord&)>& change,
                             int nMergeId) {
    // An edit is made to the frame the preview stopped at.
    m_window.StopPlaying();
    // Without a shown frame, the edit is dropped.
    if (CFrameInfo* pFrame = m_window.ShownFrameRecord()) {
        EditFrame(what, *pFrame, change, nMergeId);
    }
}

void CEditorController::EditFrame(const QString& what, CFrameInfo& frame,
                                  const std::function<void(CFrameRecord&)>& change, int nMergeId) {
    // While the recorder runs, the change is not applied and nothing enters the history.
    if (m_window.Recording().Recorder().Running()) {
        return;
    }
    // The copy taken before the change serves both as the undo state and as the basis for the
    // duration comparison below.
    const CFrameRecord before = frame;
    change(frame);
    // A frame whose hotspot now waits for a click stops the movie (duration 0), and a bubble's
    // text lengthens its frame to the reading time, unless the user chose the duration.
    const CAppSettings& app = m_window.Settings().m_settings;
    const SReadingTimeSettings reading{float(app.m_fDelayScale), app.m_nDelayMinimum};
    // The duration is reset only when the edit changes the proposed duration. A duration the user
    // chose therefore survives edits that leave the proposal as it was.
    if (ProposedDuration(before, reading) != ProposedDuration(frame, reading)) {
        ApplyProposedDuration(frame, reading);
    }
    Record(what, frame, before, nMergeId);
}

void CEditorController::Record(const QString& what, CFrameInfo& frame, const CFrameRecord& before,
                               int nMergeId) {
    m_history.push(new CFrameEditCommand(
        what, frame, before, [this](CFrameInfo& changed) { AfterEdit(changed); }, nMergeId));
    // AfterEdit also runs directly here, after the push, so the navigator, the modified mark and
    // the preview all follow the new edit.
    AfterEdit(frame);
}

void CEditorController::AfterEdit(CFrameInfo& frame) {
    const int64_t nIndex = m_window.Project().IndexOf(&frame);
    // A frame that is no longer in the project is ignored.
    if (nIndex < 0) {
        return;
    }
    // The navigator receives the one-based frame number and the bubble text, or empty text when
    // there is no bubble.
    m_navigator.RecordEdit(static_cast<int32_t>(nIndex) + 1,
                           frame.HasTalkBubble() ? frame.m_pText.value_or(u"") : u"");
    m_window.MarkModified();
    m_window.ShowFrame(static_cast<uint32_t>(nIndex));
}

bool CEditorController::RaiseOpenDialog() {
    // A false result tells the caller that no dialog is open.
    if (m_pDialog == nullptr) {
        return false;
    }
    m_pDialog->raise();
    m_pDialog->activateWindow();
    return true;
}

void CEditorController::GoToChapter(bool bForward) {
    const CDemoProject& project = m_window.Project();
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (pFrame == nullptr) {
        return;
    }
    const CFrameInfo* p = bForward ? pFrame->m_pNext : pFrame->m_pPrev;
    // The search skips frames without a chapter, and also deleted frames while those are hidden.
    // Running off either end beeps and stays on the current frame.
    while (p != nullptr && (!p->HasChapter() || (m_bHideDeleted && p->m_bDeleted))) {
        p = bForward ? p->m_pNext : p->m_pPrev;
    }
    if (p == nullptr) {
        QApplication::beep();
        return;
    }
    m_window.ShowFrame(static_cast<uint32_t>(project.IndexOf(p)));
}

void CEditorController::GoTo(int64_t nIndex, int nDirection) {
    const CDemoProject& project = m_window.Project();
    const int64_t nCount = project.FrameCount();
    if (nCount == 0) {
        return;
    }
    // The index is clamped first. For example, Page Down from frame index 95 of 100 asks for 105
    // and gets 99.
    nIndex = std::clamp<int64_t>(nIndex, 0, nCount - 1);
    if (m_bHideDeleted) {
        // The nearest frame that is shown, in the direction of travel first.
        auto shown = [&](int64_t i) {
            return !project.FrameAt(static_cast<uint32_t>(i))->m_bDeleted;
        };
        int64_t i = nIndex;
        // If the walk in the direction of travel runs off the end, a second walk starts from
        // nIndex in the other direction. For example, with 10 frames where 8 and 9 are deleted,
        // Right from 7 tries 8, 9 and 10, then walks back to 7.
        while (i >= 0 && i < nCount && !shown(i)) {
            i += nDirection;
        }
        if (i < 0 || i >= nCount) {
            i = nIndex;
            while (i >= 0 && i < nCount && !shown(i)) {
                i -= nDirection;
            }
        }
        // When every frame is deleted and hidden, the shown frame does not change.
        if (i < 0 || i >= nCount) {
            return;
        }
        nIndex = i;
    }
    m_window.ShowFrame(static_cast<uint32_t>(nIndex));
}

bool CEditorController::HandleNavigationKey(QKeyEvent& event) {
    // Any Ctrl, Alt or Shift modifier makes this method return false, and so does having no
    // project.
    if (!m_window.HasProject() ||
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) {
        return false;
    }
    const int64_t n = m_window.ShownFrame();
    const int64_t nLast = static_cast<int64_t>(m_window.Project().FrameCount()) - 1;
    switch (event.key()) {
        case Qt::Key_Left:
            GoTo(n - 1, -1);
            return true;
        case Qt::Key_Right:
            GoTo(n + 1, 1);
            return true;
        case Qt::Key_PageUp:
            GoTo(n - kPageFrames, -1);
            return true;
        case Qt::Key_PageDown:
            GoTo(n + kPageFrames, 1);
            return true;
        case Qt::Key_Home:
            GoTo(0, 1);
            return true;
        case Qt::Key_End:
            // End moves backwards, so trailing deleted frames that are hidden give way to the last
            // shown frame before them.
            GoTo(nLast, -1);
            return true;
        default:
            return false;
    }
}

void CEditorController::SaveAs() {
    if (!m_window.HasProject()) {
        return;
    }
    const std::string current = m_window.Project().m_pszFileName;
    auto name = m_window.Prompter().AskSaveName(
        {"Save Quillo movie as...", current, "Quillo file (*.lumo)"});
    if (!name) {
        return;
    }
    std::string target = *name;
    // .lumo is added only when the name has no extension at all, so a name like movie.v2 keeps its
    // own suffix.
    if (fs::path(target).extension().empty()) {
        target += ".lumo";
    }
    // SavedAs is called only when saving to the new name succeeds.
    if (m_window.File().SaveAs(target)) {
        m_window.SavedAs();
    }
}
