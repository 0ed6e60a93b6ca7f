/*
 * Checks window placement first as plain arithmetic, then on a real window. The first two tests
 * feed tables of rectangles and points to the geometry functions, so they need no screen. The last
 * one starts a session that really shows its window, puts the pointer on a known spot and compares
 * frames, then hides and shows the window again to see that a moved one keeps its place.
 */
#include "native/qt/window_place.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "native/qt/drop_view.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

TEST(WindowPlace, TheScreenHoldingThePointerIsChosen) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024),
                                  QRect(-1024, 200, 1024, 768)};
    struct Case {
        QPoint pointer;
        int screen;
    };
    // A QRect ends at start + size - 1, so the second screen's last pixel is (1920 + 1280 - 1,
    // 1023) = (3199, 1023). (5000, 5000) lies on no screen and falls back to 0.
    const Case cases[] = {
        {{100, 100}, 0}, {{2000, 500}, 1}, {{3199, 1023}, 1}, {{-10, 300}, 2}, {{5000, 5000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x() << "," << c.pointer.y());
        EXPECT_EQ(screenHolding(screens, c.pointer), c.screen);
    }
}

TEST(WindowPlace, TheWindowIsCentredInTheArea) {
    struct Case {
        QRect area;
        QSize size;
        QPoint topLeft;
    };
    // The second area starts at (1920, 32), and that offset has to be added: 1920 + (1280 - 500) /
    // 2 = 2310 and 32 + (992 - 523) / 2 = 266, the half pixel dropped.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {500, 523}, {710, 278}},
        {{1920, 32, 1280, 992}, {500, 523}, {2310, 266}},
        {{0, 0, 400, 300}, {500, 523}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x() << "," << c.area.y());
        EXPECT_EQ(centredIn(c.area, c.size), c.topLeft);
    }
}

TEST(WindowPlace, TheWindowFirstOpensCentredOnThePointersScreen) {
    auto options = offscreenOptions();
    options.offscreen = false;  // shows the window on the off-screen platform
    SessionScope s(options);
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen->availableGeometry();
    QCursor::setPos(screen, area.center());
    s.controller().showWindow();
    QWidget* window = s.controller().ui().window;
    // Centred to within the frame, which is known only once the window is shown.
    QPoint off = window->frameGeometry().center() - area.center();
    int frame = window->frameGeometry().height() - window->height();
    EXPECT_LE(std::abs(off.x()), frame + 1);
    EXPECT_LE(std::abs(off.y()), frame + 1);
    EXPECT_GT(window->pos().x(), 0);
    EXPECT_GT(window->pos().y(), 0);
    // Moved by the seller, it stays there when it opens again.
    window->move(10, 10);
    window->hide();
    s.controller().showWindow();
    EXPECT_EQ(window->pos(), QPoint(10, 10));
}

}  // namespace
}  // namespace ztqt::test
