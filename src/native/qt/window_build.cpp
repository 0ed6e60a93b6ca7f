/*
 * Creates the controls common to the window and puts its Tab stops in reading order.
 * buildCommonViews needs ui.content to exist, as the new widgets become its children, and connects
 * their signals to the controller. orderTabsAsShown reads positions as they are when it runs, so
 * it belongs after the controls are created and placed.
 */
#include <algorithm>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

// Controls whose centres lie this close in height stand in one row.
constexpr int kTabRowHeight = 20;

// This row and the connect row take the same rectangle and both start hidden, so showing both at
// once would lay one over the other.
void buildChatRow(Widgets& ui, ZTController* controller) {
    ui.chatRow = makeSection(ui.content, kContentHeight, {0, 108, 500, kRowHeight});
    ui.chatButton = makeButton(ui.chatRow, kRowHeight, {14, 4, 160, 32}, "Чат с Tolvane");
    ui.profileButton = makeButton(ui.chatRow, kRowHeight, {176, 4, 130, 32}, "Мои данные");
    ui.chatLine = makeLabel(ui.chatRow, kRowHeight, {314, 12, 170, 18}, "", 13);
    QObject::connect(ui.chatButton, &QPushButton::clicked, controller, &ZTController::openChat);
    QObject::connect(ui.profileButton, &QPushButton::clicked, controller, &ZTController::openProfile);
    ui.chatRow->hide();
}

void buildConnectRow(Widgets& ui, ZTController* controller) {
    ui.connectRow = makeSection(ui.content, kContentHeight, {0, 108, 500, kRowHeight});
    ui.connectButton = makeButton(ui.connectRow, kRowHeight, {14, 4, 204, 32}, "Подключить Norvessa");
    QObject::connect(ui.connectButton, &QPushButton::clicked, controller, &ZTController::connectAccount);
    ui.connectRow->hide();
}

void buildShowPopup(Widgets& ui, ZTController* controller, int show) {
    makeLabel(ui.content, kContentHeight, {20, 44, 70, 18}, "Значок", 13);
    ui.showPopup = new QComboBox(ui.content);
    ui.showPopup->addItems(showModeTitles());
    // The index is a position in showModeTitles, and chooseShow receives the same numbering.
    // QComboBox emits activated only for the user's choice, so setting the index in code does not
    // call chooseShow.
    ui.showPopup->setCurrentIndex(show);
    place(ui.showPopup, kContentHeight, {94, 38, 240, 28});
    QObject::connect(ui.showPopup, &QComboBox::activated, controller, &ZTController::chooseShow);
}

}  // namespace

void buildCommonViews(Widgets& ui, ZTController* controller, int show) {
    makeLabel(ui.content, kContentHeight, {20, 14, 460, 18},
              "Чтобы удалить Tolvane, выберите в меню «Tolvane» → «Удалить Tolvane…».", 11, Tone::secondary);
    buildShowPopup(ui, controller, show);
    ui.note = makeLabel(ui.content, kContentHeight, {20, 72, 460, 32}, "", 11, Tone::secondary);
    buildChatRow(ui, controller);
    buildConnectRow(ui, controller);
}

// Qt's Tab order is the order of creation; the seller's is the screen's:
// row by row from the top, each row from the left.
void orderTabsAsShown(QWidget* content) {
    struct Stop {
        QWidget* widget;
        int row, x;
    };
    std::vector<Stop> stops;
    // Visibility is not tested, so controls in a row still hidden get their place in the order
    // too. A widget with a focus proxy is skipped because it passes the focus on to another.
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        // A dialog made on the window has a Tab order of its own.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            widget->window() != content->window())
            continue;
        QPoint centre = widget->mapTo(content, widget->rect().center());
        // Integer division sorts centres into bands of 20 counted from the content's top: heights
        // 42 and 58 both give row 2, while 61 gives row 3.
        stops.push_back({widget, centre.y() / kTabRowHeight, centre.x()});
    }
    // Stops equal in both row and x keep the order in which findChildren returned them.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.row != b.row ? a.row < b.row : a.x < b.x; });
    // Each call links one pair, and the next pair starts from the widget just placed, so the chain
    // must be built front to back. With fewer than two stops nothing is linked.
    for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
}

}  // namespace ztqt
