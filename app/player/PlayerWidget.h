// Shows a movie in Quillo's own player: it plays in real time, each frame drawn at the widget's
// size with the stage scaled to fit and centred, and the mouse and keys reach the movie.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPlayer;
class CPlayerClock;
struct SPicture;

class CPlayerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CPlayerWidget(QWidget* pParent = nullptr);
    ~CPlayerWidget() override;

    // Plays `movie` from its first frame in place of the one shown. A damaged movie shows
    // nothing and gives false with the reason. `loader` gives the movies a script loads.
    using FLoader = std::function<std::optional<std::vector<uint8_t>>(const std::string& url)>;
    bool Play(std::vector<uint8_t> movie, const std::string& name, FLoader loader,
              std::string& why);
    // Shows nothing.
    void Clear();
    // The movie shown, or null.
    CPlayer* Player() { return m_pPlayer.get(); }
    bool HasMovie() const { return m_pPlayer != nullptr; }
    // The movie's frame shown, 0 without a movie.
    int CurrentFrame() const;
    void SetPaused(bool paused);
    // Whether the right button clicks in the movie like the left one; otherwise it is left to
    // the window (for its menu).
    void SetRightButtonClicks(bool clicks) { m_bRightClicks = clicks; }
    // The last frame drawn, at the widget's size.
    const QImage& Frame() const { return m_frame; }
    // The size set, else the stage size of the movie, or a small default without one.
    QSize sizeHint() const override;
    void SetPreferredSize(QSize size) { m_preferred = size; }

signals:
    // A frame was drawn.
    void FrameShown();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void Tick();
    void Draw();
    void Arm();
    // The widget position in stage pixels.
    QPointF ToStage(QPointF position) const;
    bool Clicks(const QMouseEvent& event) const;

    // The movie's bytes, which the player reads from.
    std::vector<uint8_t> m_movie;
    std::unique_ptr<CPlayer> m_pPlayer;
    std::unique_ptr<CPlayerClock> m_pClock;
    QTimer m_timer;
    std::unique_ptr<SPicture> m_pPicture;
    QImage m_frame;
    bool m_bRightClicks = false;
    QSize m_preferred;
};
