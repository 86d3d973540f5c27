/*
 * Builds the window for a published demo: a CPlayerWidget as the central widget, sized to the
 * published stage, with File, View, Control and Help menus mirrored in a right-button menu. Play
 * starts the movie and hands the player a loader that looks up support files in the package. After
 * each drawn frame, FrameShown calls TakeRequests, which walks the player's request list from
 * where it stopped and either carries out FSCommands or opens web and mail addresses. The window
 * keeps only a reference to the package, so the package has to outlive it.
 */
#include "app/player/OwnPlayerWindow.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>

#include "app/player/PlayerWidget.h"
#include "player/Player.h"

namespace {

constexpr const char* kPlayerName = "Quillo Flash Player";

// Doubles each '&' so Qt shows it instead of treating it as a mnemonic marker; "Tips & tricks"
// becomes "Tips && tricks".
QString MenuText(const std::string& text) {
    return QString::fromStdString(text).replace('&', "&&");
}

}  // namespace

COwnPlayerWindow::COwnPlayerWindow(const SOwnPlayerPackage& package, const std::string& title)
    : m_package(package) {
    setWindowTitle(QString::fromStdString(std::string(kPlayerName) + " : " + title));
    m_pPlayer = new CPlayerWidget(this);
    m_pPlayer->setObjectName("movie");
    // When this is on, the widget accepts context-menu events, so they never reach this window's
    // contextMenuEvent and its menu does not pop up.
    m_pPlayer->SetRightButtonClicks(package.settings.bRightClickHotspots);
    setCentralWidget(m_pPlayer);
    // Draw emits FrameShown, so requests are taken once per drawn frame, including the redraws
    // caused by resizing.
    connect(m_pPlayer, &CPlayerWidget::FrameShown, this, &COwnPlayerWindow::TakeRequests);
    BuildMenu();
    // The movie shows at the published size, the menu above it.
    m_pPlayer->SetPreferredSize({package.settings.nWidth, package.settings.nHeight});
    m_pPlayer->setMinimumSize(1, 1);
    // Runs after SetPreferredSize, so sizeHint already covers the published stage plus the menu
    // bar.
    resize(sizeHint());
}

void COwnPlayerWindow::BuildMenu() {
    m_pMenu = new QMenu(this);
    QMenu* pFile = menuBar()->addMenu("&File");
    QAction* pQuit = pFile->addAction("&Quit", QKeySequence::Quit, this, &QWidget::close);
    QMenu* pView = menuBar()->addMenu("&View");
    // The action is checkable, so triggered carries the new checked state into SetFullScreen.
    m_pFullScreen = pView->addAction("&Full Screen", this, &COwnPlayerWindow::SetFullScreen);
    m_pFullScreen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_pFullScreen->setCheckable(true);
    QMenu* pControl = menuBar()->addMenu("&Control");
    m_pPause =
        pControl->addAction("&Pause", this, [this](bool paused) { m_pPlayer->SetPaused(paused); });
    m_pPause->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_pPause->setCheckable(true);
    QMenu* pHelp = menuBar()->addMenu("&Help");
    const std::string& about = m_package.settings.strAboutText;
    QAction* pAboutText = nullptr;
    if (!about.empty()) {
        // The entry exists only for non-empty about text. Its lambda reads the text from the
        // package each time it is shown.
        pAboutText = pHelp->addAction(MenuText(about), this, [this] {
            QMessageBox::information(this, windowTitle(),
                                     QString::fromStdString(m_package.settings.strAboutText));
        });
    }
    QAction* pAbout =
        pHelp->addAction("About Flash Player...", this, &COwnPlayerWindow::AboutPlayer);
    // The same commands on the right button, which also works in full screen.
    m_pMenu->addAction(m_pFullScreen);
    m_pMenu->addAction(m_pPause);
    m_pMenu->addSeparator();
    if (pAboutText != nullptr) {
        m_pMenu->addAction(pAboutText);
    }
    m_pMenu->addAction(pAbout);
    m_pMenu->addSeparator();
    m_pMenu->addAction(pQuit);
    // This action stays disabled while windowed, so Escape reaches the widget, which passes it to
    // the movie as kKeyEscape. SetFullScreen enables it.
    m_pLeaveFullScreen = new QAction(this);
    m_pLeaveFullScreen->setShortcut(Qt::Key_Escape);
    m_pLeaveFullScreen->setEnabled(false);
    connect(m_pLeaveFullScreen, &QAction::triggered, this, [this] { SetFullScreen(false); });
    // Shortcuts stay active while the menu bar is hidden in full screen.
    addActions({pQuit, m_pFullScreen, m_pPause, m_pLeaveFullScreen});
}

bool COwnPlayerWindow::Play(std::vector<uint8_t> movie, const std::string& name, std::string& why) {
    // The loader captures a pointer to the package this window refers to, so it is valid only
    // while that package lives.
    const SOwnPlayerPackage* package = &m_package;
    return m_pPlayer->Play(
        std::move(movie), name,
        [package](const std::string& url) { return package->SupportFile(url); }, why);
}

// Keeps the check mark, the Escape action and the menu bar in step, whether the call comes from
// the menu, from Escape or from an FSCommand. setChecked does not emit triggered, so this does not
// call itself again.
void COwnPlayerWindow::SetFullScreen(bool full) {
    m_pFullScreen->setChecked(full);
    m_pLeaveFullScreen->setEnabled(full);
    menuBar()->setVisible(!full);
    if (full) {
        showFullScreen();
    } else {
        showNormal();
    }
}

void COwnPlayerWindow::contextMenuEvent(QContextMenuEvent* pEvent) {
    m_pMenu->popup(pEvent->globalPos());
}

void COwnPlayerWindow::AboutPlayer() {
    QMessageBox::about(this, QString("About ") + kPlayerName,
                       QString("%1\n\nPlays the demonstration made with Quillo that this program "
                               "carries.")
                           .arg(kPlayerName));
}

void COwnPlayerWindow::TakeRequests() {
    CPlayer* pMovie = m_pPlayer->Player();
    if (pMovie == nullptr) {
        return;
    }
    const auto& requests = pMovie->Requests();
    // m_nRequestsTaken carries over between frames, so each request in the growing list is handled
    // once.
    for (; m_nRequestsTaken < requests.size(); ++m_nRequestsTaken) {
        const CPlayer::SUrlRequest& request = requests[m_nRequestsTaken];
        const QString url = QString::fromStdString(request.url);
        if (url.startsWith("FSCommand:", Qt::CaseInsensitive)) {
            // mid(10) drops "FSCommand:". For example, a url of "FSCommand:FullScreen" with target
            // "True" turns full screen on, while any other argument turns it off.
            const QString command = url.mid(10).toLower();
            const QString arg = QString::fromStdString(request.target).toLower();
            if (command == "fullscreen") {
                SetFullScreen(arg == "true" || arg == "1");
            } else if (command == "quit") {
                close();
            } else if (command == "exec") {
                // A movie never starts programs on the viewer's machine.
                std::fprintf(stderr, "FSCommand:exec ignored.  Unable to open %s.     \n",
                             request.target.c_str());
            }
            // Unknown FSCommands are dropped too, never treated as addresses.
            continue;
        }
        const QUrl address(url);
        const QString scheme = address.scheme().toLower();
        // Only these schemes are opened outside the player. A relative address such as "next.swf"
        // has an empty scheme and is ignored.
        if (scheme == "http" || scheme == "https" || scheme == "mailto") {
            QDesktopServices::openUrl(address);
        }
    }
}
