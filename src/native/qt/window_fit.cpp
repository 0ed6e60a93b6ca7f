// The window's size: the menu bar above the content, which keeps its frames.
#include <QMenuBar>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

// A global menu bar (a desktop that shows menus in its own panel) takes no room.
int menuBarHeight(const QMenuBar* bar) { return bar->isNativeMenuBar() ? 0 : bar->sizeHint().height(); }

}  // namespace

void ZTController::fitWindow() {
    int bar = menuBarHeight(m_ui.menuBar);
    int width = m_ui.content->width(), height = m_ui.content->height();
    m_ui.menuBar->setGeometry(0, 0, width, bar);
    m_ui.content->move(0, bar);
    m_ui.window->setFixedSize(width, bar + height);
}

}  // namespace ztqt
