// The own player's window: the movie at the published size or full screen, with a menu of the
// player's commands (also on the right button, unless the right button clicks hotspots).
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <string>
#include <vector>

#include "app/player/OwnPlayerPackage.h"

class CPlayerWidget;
class QAction;
class QMenu;

class COwnPlayerWindow : public QMainWindow {
    Q_OBJECT
public:
    // `title` is what the window's caption names after the player's name.
    COwnPlayerWindow(const SOwnPlayerPackage& package, const std::string& title);

    // Starts playing `movie`; false with `why` when it is damaged.
    bool Play(std::vector<uint8_t> movie, const std::string& name, std::string& why);
    void SetFullScreen(bool full);
    CPlayerWidget& Player() { return *m_pPlayer; }

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void BuildMenu();
    // Carries out what the movie's scripts asked of the player since the last frame.
    void TakeRequests();
    void AboutPlayer();

    const SOwnPlayerPackage& m_package;
    CPlayerWidget* m_pPlayer = nullptr;
    QMenu* m_pMenu = nullptr;
    QAction* m_pFullScreen = nullptr;
    QAction* m_pPause = nullptr;
    // Escape leaves full screen; otherwise the key is the movie's.
    QAction* m_pLeaveFullScreen = nullptr;
    size_t m_nRequestsTaken = 0;
};
