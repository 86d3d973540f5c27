/*
 * Hosts a CPlayer in a widget. Play moves the movie bytes into m_movie, builds the player over
 * them and a CPlayerClock over the player, then ticks once. Each Tick asks the clock whether
 * frames are due, draws if so, and Arm schedules a single-shot timer for the next one; pausing
 * simply stops that timer. Draw renders into an SPicture the widget's size in device pixels,
 * copies it into the QImage that paintEvent draws, and emits FrameShown. Mouse positions are
 * mapped to stage units and keys to movie key codes before they reach the player.
 */
#include "app/player/PlayerWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "player/Player.h"
#include "player/PlayerClock.h"
#include "player/PlayerError.h"

namespace {

// The movie's key code for a key, or 0 for a key the movie does not know.
uint8_t MovieKey(const QKeyEvent& event) {
    // Named keys are mapped first, so Escape and Tab reach the movie even though they print no
    // text.
    switch (event.key()) {
        case Qt::Key_Left:
            return CPlayer::kKeyLeft;
        case Qt::Key_Right:
            return CPlayer::kKeyRight;
        case Qt::Key_Home:
            return CPlayer::kKeyHome;
        case Qt::Key_End:
            return CPlayer::kKeyEnd;
        case Qt::Key_Insert:
            return CPlayer::kKeyInsert;
        case Qt::Key_Delete:
            return CPlayer::kKeyDelete;
        case Qt::Key_Backspace:
            return CPlayer::kKeyBackspace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return CPlayer::kKeyEnter;
        case Qt::Key_Up:
            return CPlayer::kKeyUp;
        case Qt::Key_Down:
            return CPlayer::kKeyDown;
        case Qt::Key_PageUp:
            return CPlayer::kKeyPageUp;
        case Qt::Key_PageDown:
            return CPlayer::kKeyPageDown;
        case Qt::Key_Tab:
            return CPlayer::kKeyTab;
        case Qt::Key_Escape:
            return CPlayer::kKeyEscape;
        default:
            break;
    }
    const QString text = event.text();
    // Printable ASCII 32..126 passes as itself, so 'a' gives 97. Other characters, control keys
    // and multi-character text give 0.
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
        return uint8_t(text[0].unicode());
    }
    return 0;
}

}  // namespace

CPlayerWidget::CPlayerWidget(QWidget* pParent)
    : QWidget(pParent), m_pPicture(std::make_unique<SPicture>()) {
    // Tracking sends moves without a pressed button, and the strong focus policy gives the widget
    // key events.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Being single-shot, the timer is re-armed after each Tick with the clock's next wait, so
    // timing follows the clock, not a fixed period.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CPlayerWidget::Tick);
}

CPlayerWidget::~CPlayerWidget() = default;

bool CPlayerWidget::Play(std::vector<uint8_t> movie, const std::string& name, FLoader loader,
                         std::string& why) {
    // Clear drops the clock and the player before the bytes they read from are replaced.
    Clear();
    m_movie = std::move(movie);
    try {
        // On a CPlayerError the widget is left empty; other exception types propagate.
        m_pPlayer = std::make_unique<CPlayer>(m_movie, name, std::move(loader));
    } catch (const CPlayerError& error) {
        why = error.what();
        m_movie.clear();
        update();
        return false;
    }
    // updateGeometry lets a stage-sized sizeHint take effect, and the direct Tick shows the first
    // frame without waiting for the timer.
    m_pClock = std::make_unique<CPlayerClock>(*m_pPlayer);
    m_pClock->Start();
    updateGeometry();
    Tick();
    return true;
}

void CPlayerWidget::Clear() {
    m_timer.stop();
    m_pClock.reset();
    m_pPlayer.reset();
    m_movie.clear();
    m_frame = QImage();
    update();
}

void CPlayerWidget::SetPaused(bool paused) {
    if (!m_pClock) {
        return;
    }
    if (paused) {
        m_pClock->Pause();
        m_timer.stop();
    } else {
        m_pClock->Resume();
        Arm();
    }
}

int CPlayerWidget::CurrentFrame() const {
    return m_pPlayer ? m_pPlayer->CurrentFrame() : 0;
}

QSize CPlayerWidget::sizeHint() const {
    if (m_preferred.isValid()) {
        return m_preferred;
    }
    if (m_pPlayer) {
        return {m_pPlayer->StageWidth(), m_pPlayer->StageHeight()};
    }
    return {320, 240};
}

void CPlayerWidget::Tick() {
    if (!m_pClock) {
        return;
    }
    // A movie whose scripts fail stops playing but stays on the screen.
    try {
        // A positive result from the clock means the movie moved on, so only then is a frame
        // drawn.
        if (m_pClock->Tick() > 0) {
            Draw();
        }
    } catch (const CPlayerError& error) {
        qWarning("%s", error.what());
        // Returning before Arm ends the timer chain, and the last frame stays shown.
        m_pClock->Pause();
        return;
    }
    Arm();
}

void CPlayerWidget::Arm() {
    if (!m_pClock || m_pClock->Paused()) {
        return;
    }
    // Rounds up to whole milliseconds with a floor of 1, so the timer neither fires early nor
    // spins at zero: 83.4 ms becomes 84, and 0 or less becomes 1.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_pClock->UntilNext());
    m_timer.start(int(std::max<int64_t>(1, wait.count())));
}

void CPlayerWidget::Draw() {
    if (!m_pPlayer) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Works in device pixels: a 640 x 480 widget at ratio 1.5 gives a 960 x 720 picture, which is
    // reset only when that size changes.
    const int w = std::max(1, int(width() * ratio));
    const int h = std::max(1, int(height() * ratio));
    SPicture& picture = *m_pPicture;
    if (picture.width != w || picture.height != h) {
        picture.Reset(w, h, 0);
    }
    m_pPlayer->Render(picture);
    // The row stride is w * 4 bytes. copy() gives m_frame its own pixels, since the next Render
    // overwrites the picture.
    m_frame = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), w, h, w * 4,
                     QImage::Format_ARGB32_Premultiplied)
                  .copy();
    // Setting the ratio makes the image draw at the widget's logical size.
    m_frame.setDevicePixelRatio(ratio);
    update();
    emit FrameShown();
}

void CPlayerWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Because of the opaque-paint attribute nothing is drawn underneath, so before the first frame
    // the whole rect is filled.
    if (m_frame.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    painter.drawImage(QPointF(0, 0), m_frame);
}

void CPlayerWidget::resizeEvent(QResizeEvent*) {
    // Redraws at the new size without advancing the movie.
    Draw();
}

// Requires m_pPlayer; every caller checks it first. Any point the player cannot map gives (-1,
// -1).
QPointF CPlayerWidget::ToStage(QPointF position) const {
    // The core places the stage in the picture by the movie's scale mode; the widget's picture
    // has the widget's shape, so the same mapping holds in widget units.
    double x = -1;
    double y = -1;
    if (!m_pPlayer->PictureToStage(position.x(), position.y(), width(), height(), x, y)) {
        return {-1, -1};
    }
    return {x, y};
}

void CPlayerWidget::mouseMoveEvent(QMouseEvent* pEvent) {
    if (m_pPlayer) {
        const QPointF at = ToStage(pEvent->position());
        m_pPlayer->MouseMove(at.x(), at.y());
    }
}

void CPlayerWidget::mousePressEvent(QMouseEvent* pEvent) {
    if (m_pPlayer && Clicks(*pEvent)) {
        const QPointF at = ToStage(pEvent->position());
        // Moving first places the press at the pointer even with no earlier move event.
        m_pPlayer->MouseMove(at.x(), at.y());
        m_pPlayer->MouseDown();
    }
}

void CPlayerWidget::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (m_pPlayer && Clicks(*pEvent)) {
        const QPointF at = ToStage(pEvent->position());
        m_pPlayer->MouseMove(at.x(), at.y());
        m_pPlayer->MouseUp();
    }
}

bool CPlayerWidget::Clicks(const QMouseEvent& event) const {
    return event.button() == Qt::LeftButton ||
           (m_bRightClicks && event.button() == Qt::RightButton);
}

void CPlayerWidget::contextMenuEvent(QContextMenuEvent* pEvent) {
    // Accepting keeps the event from reaching the window's menu; ignoring passes it on to the
    // window.
    if (m_bRightClicks) {
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

void CPlayerWidget::leaveEvent(QEvent*) {
    if (m_pPlayer) {
        // Uses the same (-1, -1) that ToStage gives off the stage, so leaving the widget looks to
        // the movie like moving off the stage.
        m_pPlayer->MouseMove(-1, -1);
    }
}

void CPlayerWidget::keyPressEvent(QKeyEvent* pEvent) {
    const uint8_t key = MovieKey(*pEvent);
    // Unmapped keys, or any key without a movie, go to the base class and so can propagate to the
    // window.
    if (!m_pPlayer || key == 0) {
        QWidget::keyPressEvent(pEvent);
        return;
    }
    m_pPlayer->KeyPress(key);
}
