/*
 * Builds the Navigate menu and the frame scroll bar's pop-up and moves the window's shown frame in
 * response. Every command first checks Editing(): a frame is shown and the recorder is not
 * running. The navigator works with 1-based frame numbers, while ShowFrame takes 0-based indexes;
 * GoToNumber converts between them and clamps. Bookmark texts are rebuilt from the navigator
 * whenever a bookmark is set and each time the menu opens.
 */
#include "app/NavigationController.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <optional>

#include "app/EditorController.h"
#include "app/PublishController.h"
#include "app/RecordingController.h"
#include "app/WindowHost.h"
#include "editor/FrameScrollBar.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"

CNavigationController::CNavigationController(IWindowHost& window) : m_window(window) {}

CNavigationController::~CNavigationController() = default;

void CNavigationController::BuildMenus(QMenuBar& menuBar) {
    QMenu* pMenu = menuBar.addMenu("Navigate");
    // The text after the tab only displays a shortcut; `key` sets the real one.
    auto add = [this](QMenu* pTo, const QString& text, const QString& key, auto slot) {
        QAction* pAction = pTo->addAction(text);
        pAction->setShortcut(QKeySequence(key));
        connect(pAction, &QAction::triggered, this, slot);
        return pAction;
    };
    add(pMenu, "&Last edit location\tCtrl+L", "Ctrl+L", [this] { GoToLastEdit(); });
    add(pMenu, "&Next edit\tCtrl     -->", "Ctrl+Right", [this] { Step(1, IsEditedFrame); });
    add(pMenu, "&Previous edit\tCtrl    <--", "Ctrl+Left", [this] { Step(-1, IsEditedFrame); });
    add(pMenu, "N&ext mouse click\tShift    -->", "Shift+Right",
        [this] { Step(1, HasClickEffect); });
    add(pMenu, "P&revious mouse click\tShift   <--", "Shift+Left",
        [this] { Step(-1, HasClickEffect); });
    pMenu->addSeparator();
    m_pAddBookmarks = pMenu->addMenu("&Add bookmark");
    m_pGoBookmarks = pMenu->addMenu("&Go to bookmark");
    // Bookmarks are numbered from 1 but stored at index n-1; their empty texts are filled by
    // RefreshBookmarkLabels.
    for (int n = 1; n <= CFrameNavigator::kBookmarkCount; ++n) {
        m_addActions[size_t(n - 1)] =
            add(m_pAddBookmarks, {}, QString("Alt+%1").arg(n), [this, n] { AddBookmark(n); });
        m_goActions[size_t(n - 1)] =
            add(m_pGoBookmarks, {}, QString("Ctrl+%1").arg(n), [this, n] { GoToBookmark(n); });
    }
    RefreshBookmarkLabels();
    // Inserted frames move the bookmarks.
    connect(pMenu, &QMenu::aboutToShow, this, &CNavigationController::RefreshBookmarkLabels);
}

void CNavigationController::AttachScrollBar(CFrameScrollBar& bar) {
    connect(&bar, &CFrameScrollBar::MenuRequested, this, &CNavigationController::ShowScrollBarMenu);
    connect(&bar, &CFrameScrollBar::EditStepRequested, this,
            [this](int nDirection) { Step(nDirection, IsEditedFrame); });
}

CFrameNavigator& CNavigationController::Navigator() {
    return m_window.Editor().Navigator();
}

bool CNavigationController::Editing() const {
    return m_window.ShownFrameRecord() != nullptr && !m_window.Recording().Recorder().Running();
}

int32_t CNavigationController::ShownNumber() const {
    // ShownFrame is 0-based, so one is added for the navigator's numbering.
    return static_cast<int32_t>(m_window.ShownFrame()) + 1;
}

void CNavigationController::GoToNumber(int32_t nFrame) {
    const auto nFrames = static_cast<int32_t>(m_window.Project().FrameCount());
    // Example: with 10 frames, 0 goes to frame 1 and 12 to frame 10, shown as indexes 0 and 9.
    m_window.ShowFrame(static_cast<uint32_t>(std::clamp(nFrame, 1, nFrames) - 1));
}

void CNavigationController::GoToLastEdit() {
    if (!Editing()) {
        return;
    }
    const std::optional<int32_t> target = Navigator().LastEditLocation(ShownNumber());
    if (!target) {
        QApplication::beep();
        return;
    }
    GoToNumber(*target);
}

void CNavigationController::Step(int nDirection,
                                 const std::function<bool(const CFrameRecord&)>& wanted) {
    if (!Editing()) {
        return;
    }
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    // The walk starts at the shown frame's neighbour, so the shown frame itself is never a match.
    const CFrameInfo* p = nDirection > 0 ? pFrame->m_pNext : pFrame->m_pPrev;
    const bool bHideDeleted = m_window.Editor().DeletedHidden();
    // Deleted frames are skipped only while the editor hides them.
    while (p != nullptr && (!wanted(*p) || (bHideDeleted && p->m_bDeleted))) {
        p = nDirection > 0 ? p->m_pNext : p->m_pPrev;
    }
    if (p == nullptr) {
        QApplication::beep();
        return;
    }
    // IndexOf gives the 0-based index that ShowFrame takes.
    m_window.ShowFrame(static_cast<uint32_t>(m_window.Project().IndexOf(p)));
}

void CNavigationController::AddBookmark(int n) {
    const CFrameInfo* pFrame = m_window.ShownFrameRecord();
    if (!Editing()) {
        return;
    }
    Navigator().SetBookmark(
        n, ShownNumber(),
        pFrame->HasTalkBubble() ? pFrame->m_pText.value_or(u"") : std::u16string_view());
    RefreshBookmarkLabels();
}

void CNavigationController::RefreshBookmarkLabels() {
    for (int n = 1; n <= CFrameNavigator::kBookmarkCount; ++n) {
        const SEditHistoryEntry bookmark = Navigator().Bookmark(n);
        QAction* pAdd = m_addActions[size_t(n - 1)];
        QAction* pGo = m_goActions[size_t(n - 1)];
        // nFrame -1 marks an unset bookmark, whose entries show just the number.
        if (bookmark.nFrame == -1) {
            pAdd->setText(QString::asprintf("Bookmark &%d\tAlt+%d", n, n));
            pGo->setText(QString::asprintf("Bookmark &%d\tCtrl+%d", n, n));
            continue;
        }
        pAdd->setText(QString::asprintf("assigned to frame &%d   \tAlt+%d", bookmark.nFrame, n));
        // The description is the bubble text's 8-bit form; a "&" in it is a character, not a
        // mnemonic.
        pGo->setText(QString("Frame &%1   %2   \tCtrl+%3")
                         .arg(bookmark.nFrame)
                         .arg(QString::fromLatin1(bookmark.description).replace("&", "&&"))
                         .arg(n));
    }
}

void CNavigationController::GoToBookmark(int n) {
    if (!Editing()) {
        return;
    }
    const int32_t nFrame = Navigator().Bookmark(n).nFrame;
    if (nFrame == -1) {
        QApplication::beep();
        return;
    }
    GoToNumber(nFrame);
}

void CNavigationController::ShowScrollBarMenu(const QPoint& globalPos) {
    if (!Editing() || m_window.Publish().Publishing()) {
        return;
    }
    CFrameNavigator& navigator = Navigator();
    navigator.CollectLinkTargets(*m_window.ShownFrameRecord());
    const std::vector<SScrollBarMenuEntry> entries =
        navigator.MenuEntries(ShownNumber(), static_cast<int32_t>(m_window.Project().FrameCount()));
    if (entries.empty()) {
        return;
    }
    // A menu still open from an earlier click is deleted first. WA_DeleteOnClose and the destroyed
    // connection clear m_pScrollMenu when a menu closes on its own.
    delete m_pScrollMenu;
    m_pScrollMenu = new QMenu(&m_window.Widget());
    m_pScrollMenu->setObjectName("scrollBarMenu");
    m_pScrollMenu->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pScrollMenu, &QObject::destroyed, this, [this] { m_pScrollMenu = nullptr; });
    bool bLinks = false;
    for (const SScrollBarMenuEntry& entry : entries) {
        // A separator is added each time link-target entries follow ordinary ones, and never while
        // the menu is still empty.
        if (entry.bLinkTarget && !bLinks && !m_pScrollMenu->isEmpty()) {
            m_pScrollMenu->addSeparator();
        }
        bLinks = entry.bLinkTarget;
        // The frame number is copied into the lambda because `entry` does not outlive the loop.
        const int32_t nFrame = entry.nFrame;
        connect(m_pScrollMenu->addAction(QString::fromLatin1(entry.text)), &QAction::triggered,
                this, [this, nFrame] { GoToNumber(nFrame); });
    }
    m_pScrollMenu->popup(globalPos);
}
