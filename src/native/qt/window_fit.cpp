// The window's size: the menu bar above the content, which keeps its frames
// and grows with its texts; past what the screen holds, the content scrolls.
#include <algorithm>

#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "native/qt/controller.h"
#include "native/qt/drop_view.h"
#include "native/qt/reflow.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

// Room kept for the title bar before the window has been shown with one.
constexpr int kTitleBarAllowance = 40;
// The least the content area keeps, however small the screen.
constexpr int kLeastViewHeight = 200;

// A global menu bar (a desktop that shows menus in its own panel) takes no room.
int menuBarHeight(const QMenuBar* bar) { return bar->isNativeMenuBar() ? 0 : bar->sizeHint().height(); }

// A hidden scroll area lays out its viewport only once shown; layOutNow does
// it at once, so the content is in place before the window first opens.
class ContentScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void layOutNow() { setViewportMargins(0, 0, 0, 0); }
};

int roomOnScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return QWIDGETSIZE_MAX;
    int titleBar = window->frameGeometry().height() - window->height();
    return screen->availableGeometry().height() - (titleBar > 0 ? titleBar : kTitleBarAllowance);
}

// A window that grew while open would reach past the screen's bottom edge.
void keepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!window->isVisible() || !screen) return;
    QRect area = screen->availableGeometry(), frame = window->frameGeometry();
    int past = frame.bottom() - area.bottom();
    if (past > 0) window->move(window->x(), std::max(area.top(), window->y() - past));
}

}  // namespace

void ZTController::buildContent() {
    m_ui.scroll = new ContentScroll(m_ui.window);
    m_ui.scroll->setFrameShape(QFrame::NoFrame);
    m_ui.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui.scroll->setWidgetResizable(false);
    // Not a Tab stop of its own: Tab moves through the controls, and the area
    // scrolls to the one that takes the focus.
    m_ui.scroll->setFocusPolicy(Qt::NoFocus);
    m_ui.content = new QWidget();
    m_ui.content->resize(kContentWidth, kContentHeight);
    m_ui.scroll->setWidget(m_ui.content);
}

void ZTController::fitWindow() {
    int height = reflow(m_ui.content, kContentHeight);
    m_ui.content->resize(kContentWidth, height);
    int bar = menuBarHeight(m_ui.menuBar);
    int view = std::min(height, std::max(kLeastViewHeight, roomOnScreen(m_ui.window) - bar));
    int width = kContentWidth + (view < height ? m_ui.scroll->verticalScrollBar()->sizeHint().width() : 0);
    m_ui.menuBar->setGeometry(0, 0, width, bar);
    m_ui.scroll->setGeometry(0, bar, width, view);
    static_cast<ContentScroll*>(m_ui.scroll)->layOutNow();
    m_ui.window->setFixedSize(width, bar + view);
    keepOnScreen(m_ui.window);
}

}  // namespace ztqt
