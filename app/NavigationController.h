// The editor's navigation aids: the "Navigate" menu with the last edit location, the next and
// previous edited frame and mouse click, the nine bookmarks to set and to go to, and the frame
// scroll bar's pop-up menu of recently edited frames and link targets. The frame numbers live in
// the editor's CFrameNavigator; this controller turns them into menus and moves the window's
// shown frame.
#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <functional>

#include "editor/FrameNavigator.h"

struct CFrameRecord;
class CFrameScrollBar;
class IWindowHost;
class QAction;
class QMenu;
class QMenuBar;
class QPoint;

class CNavigationController : public QObject {
    Q_OBJECT
public:
    explicit CNavigationController(IWindowHost& window);
    ~CNavigationController() override;

    void BuildMenus(QMenuBar& menuBar);
    // The scroll bar's right click opens the pop-up menu; Ctrl with an arrow goes to the next or
    // previous edited frame.
    void AttachScrollBar(CFrameScrollBar& bar);

    // The scroll bar's pop-up menu while it is open, else null.
    QMenu* ScrollBarMenu() const { return m_pScrollMenu; }
    QMenu* AddBookmarkMenu() const { return m_pAddBookmarks; }
    QMenu* GoToBookmarkMenu() const { return m_pGoBookmarks; }

    // The commands.
    void GoToLastEdit();
    // The nearest frame in `nDirection` (+1 or -1) that `wanted` accepts; a beep when there is
    // none.
    void Step(int nDirection, const std::function<bool(const CFrameRecord&)>& wanted);
    void AddBookmark(int n);
    void GoToBookmark(int n);
    void ShowScrollBarMenu(const QPoint& globalPos);

private:
    CFrameNavigator& Navigator();
    bool Editing() const;
    int32_t ShownNumber() const;
    // The bookmark entries name the frames the bookmarks hold now.
    void RefreshBookmarkLabels();
    // Shows the frame with the 1-based number `nFrame`, never past the last frame.
    void GoToNumber(int32_t nFrame);

    IWindowHost& m_window;
    QMenu* m_pAddBookmarks = nullptr;
    QMenu* m_pGoBookmarks = nullptr;
    std::array<QAction*, CFrameNavigator::kBookmarkCount> m_addActions{};
    std::array<QAction*, CFrameNavigator::kBookmarkCount> m_goActions{};
    QMenu* m_pScrollMenu = nullptr;
};
