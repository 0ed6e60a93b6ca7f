// The zt_ui_ functions and the other interface hops of native/bridge.h:
// each copies its arguments at once and runs on the main thread later.
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>

#include "native/bridge.h"
#include "native/qt/hop.h"
#include "native/qt/session.h"
#include "native/qt/snapshot.h"

namespace {

std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Queues work that needs the controller; it does nothing once there is none.
void withController(std::function<void(ztqt::ZTController&)> work) {
    ztqt::hop([work = std::move(work)] {
        if (auto* c = ztqt::controller()) work(*c);
    });
}

}  // namespace

extern "C" {

void zt_ui_state(const char* state_json) {
    withController([doc = copied(state_json)](ztqt::ZTController& c) {
        auto parsed = base::parseJson(doc);
        if (parsed && parsed->is_object()) c.apply(*parsed);
    });
}

void zt_ui_show(void) {
    withController([](ztqt::ZTController& c) { c.showWindow(); });
}

void zt_ui_hide(void) {
    withController([](ztqt::ZTController& c) {
        c.hideForHandoff();
        ztqt::stopInstanceSignal();
    });
}

void zt_ui_unhide(void) {
    withController([](ztqt::ZTController& c) {
        ztqt::resumeInstanceSignal();
        c.unhideAfterHandoff();
    });
}

void zt_ui_quit(void) {
    ztqt::hop([] { QCoreApplication::quit(); });
}

// Without Qt WebEngine in the build, the page opens in the default browser.
void zt_web_open(int32_t, const char* url, const char*) {
    withController([url = copied(url)](ztqt::ZTController& c) {
        if (!c.offscreen()) QDesktopServices::openUrl(QUrl(qtext(url)));
    });
}

void zt_notice(const char* title, const char* body, const char*) {
    withController([title = copied(title), body = copied(body)](ztqt::ZTController& c) {
        c.setLastNotice(qtext(title));
        if (!c.offscreen() && c.tray()->isVisible()) c.tray()->showMessage(qtext(title), qtext(body));
    });
}

void zt_chat_new(int32_t unread) {
    withController([unread](ztqt::ZTController& c) { c.chatNew(unread); });
}

void zt_ui_test_pair(const char* code) {
    withController([code = copied(code)](ztqt::ZTController& c) {
        c.ui().codeField->setText(qtext(code));
        c.ui().pairButton->click();
    });
}

void zt_ui_test_flip(void) {
    withController([](ztqt::ZTController& c) { c.ui().flipBox->click(); });
}

void zt_ui_test_help(void) {
    withController(
        [](ztqt::ZTController& c) { (c.paired() ? c.ui().helpButton : c.ui().dropHelp)->click(); });
}

void zt_ui_test_connect(void) {
    withController([](ztqt::ZTController& c) { c.ui().connectButton->click(); });
}

void zt_ui_test_show(int32_t index) {
    withController([index](ztqt::ZTController& c) {
        c.ui().showPopup->setCurrentIndex(index);
        c.chooseShow(index);
    });
}

void zt_ui_snapshot(const char* picture_path, const char* menu_path) {
    withController([picture = copied(picture_path), menu = copied(menu_path)](ztqt::ZTController& c) {
        ztqt::writeSnapshot(c, picture, menu);
    });
}

}  // extern "C"
