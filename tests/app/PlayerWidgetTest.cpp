// The widget that shows a movie: a press and release land on the movie's button wherever the
// stage sits in the widget (scaled, with bars at the sides or above and below), keys reach the
// movie's key handlers, the right button clicks only when asked, and a damaged movie shows
// nothing and says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/player/PlayerWidget.h"
#include "player/Player.h"
#include "tests/player/MovieBuilder.h"

namespace {

void EnsureApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quillo_tests_player_widget";
    static char* argv[] = {name, nullptr};
    static QApplication* pApp = new QApplication(argc, argv);
    (void)pApp;
}

// A 100 x 100 stage with a button over (40, 40)-(60, 60) that counts its releases in "clicks",
// and whose Left key sets "key".
Bytes ButtonMovie() {
    CMovieBuilder m(100, 100, 1);
    m.Rect(1, 0, 0, 20, 20, 0xFF0000FFu);
    m.Button(2, 1, 0x08,
             CScript().Push("clicks").Push("clicks").Op(0x1C).Push(1).Op(0x0A).Op(0x1D));
    m.Button(3, 1, uint16_t(CPlayer::kKeyLeft << 9), CScript().Push("key").Push("left").Op(0x1D));
    m.Place(2, 1, 40, 40).Place(3, 2, 0, 80);
    m.Action(CScript().Push("clicks").Push(0).Op(0x1D).Op(0x07)).ShowFrame();
    return m.Build();
}

void Click(QWidget& widget, QPointF at, Qt::MouseButton button) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST(PlayerWidget, ClicksAndKeysReachTheMovieWhereverTheStageSits) {
    EnsureApplication();
    struct SCase {
        QSize size;
        QPointF button;  // the button's centre in the widget
        QPointF beside;  // a point on the stage beside the button
    };
    const SCase cases[] = {
        {{100, 100}, {50, 50}, {10, 50}},
        {{400, 100}, {200, 50}, {160, 50}},    // bars at the sides
        {{100, 400}, {50, 200}, {50, 160}},    // bars above and below
        {{300, 300}, {150, 150}, {100, 150}},  // scaled up
    };
    for (const SCase& c : cases) {
        CPlayerWidget widget;
        widget.resize(c.size);
        std::string why;
        ASSERT_TRUE(widget.Play(ButtonMovie(), "button.swf", {}, why)) << why;
        EXPECT_EQ(widget.Frame().size(), c.size);
        CPlayer& movie = *widget.Player();
        Click(widget, c.beside, Qt::LeftButton);
        EXPECT_EQ(movie.GetVariable("clicks"), "0") << c.size.width() << "x" << c.size.height();
        Click(widget, c.button, Qt::LeftButton);
        EXPECT_EQ(movie.GetVariable("clicks"), "1") << c.size.width() << "x" << c.size.height();
        // The right button is the window's, unless it is to click hotspots.
        Click(widget, c.button, Qt::RightButton);
        EXPECT_EQ(movie.GetVariable("clicks"), "1");
        widget.SetRightButtonClicks(true);
        Click(widget, c.button, Qt::RightButton);
        EXPECT_EQ(movie.GetVariable("clicks"), "2");

        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&widget, &left);
        EXPECT_EQ(movie.GetVariable("key"), "left");
    }
}

TEST(PlayerWidget, ADamagedMovieShowsNothingAndSaysWhy) {
    EnsureApplication();
    CPlayerWidget widget;
    widget.resize(100, 100);
    Bytes movie = ButtonMovie();
    std::string why;
    ASSERT_TRUE(widget.Play(movie, "good.swf", {}, why));
    movie.resize(movie.size() / 2);
    EXPECT_FALSE(widget.Play(movie, "cut.swf", {}, why));
    EXPECT_NE(why.find("cut.swf"), std::string::npos) << why;
    EXPECT_FALSE(widget.HasMovie());
    EXPECT_TRUE(widget.Frame().isNull());
}

}  // namespace
