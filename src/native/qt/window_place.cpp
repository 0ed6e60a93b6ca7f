#include "native/qt/window_place.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ztqt {

int screenHolding(const QList<QRect>& screens, QPoint point) {
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].contains(point)) return i;
    return 0;
}

QPoint centredIn(const QRect& area, QSize size) {
    int x = area.left() + std::max(0, (area.width() - size.width()) / 2);
    int y = area.top() + std::max(0, (area.height() - size.height()) / 2);
    return {x, y};
}

void centreOnPointerScreen(QWidget* window) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return;
    QList<QRect> wholes;
    for (const QScreen* screen : screens) wholes << screen->geometry();
    const QScreen* screen = screens[screenHolding(wholes, QCursor::pos())];
    // Before the first showing the title bar is not known yet; the window's
    // own size stands for its frame's.
    window->move(centredIn(screen->availableGeometry(), window->frameGeometry().size()));
}

}  // namespace ztqt
