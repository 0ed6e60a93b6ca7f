#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "native/qt/drop_view.h"
#include "native/qt/layout.h"
#include "native/qt/sections.h"

namespace ztqt {

namespace {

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
    ui.showPopup->setCurrentIndex(show);
    place(ui.showPopup, kContentHeight, {94, 38, 240, 28});
    QObject::connect(ui.showPopup, &QComboBox::activated, controller, &ZTController::chooseShow);
}

}  // namespace

void buildCommonViews(Widgets& ui, ZTController* controller, int show) {
    makeLabel(ui.content, kContentHeight, {20, 14, 460, 18},
              "Чтобы удалить Tolvane, перетащите его из «~/Applications» в Корзину.", 11, Tone::secondary);
    buildShowPopup(ui, controller, show);
    ui.note = makeLabel(ui.content, kContentHeight, {20, 72, 460, 32}, "", 11, Tone::secondary);
    buildChatRow(ui, controller);
    buildConnectRow(ui, controller);
}

}  // namespace ztqt
