// The window area's hops (zt_ui_ and the others of native/bridge.h):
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

#include "native/qt/hop.h"
#include "native/qt/session.h"
#include "native/qt/snapshot.h"
#include "native/qt/window_functions.h"

namespace ztqt {

namespace {

std::string copied(const char* text) { return text ? std::string(text) : std::string(); }

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Queues work that needs the controller; it does nothing once there is none.
void withController(std::function<void(ZTController&)> work) {
    hop([work = std::move(work)] {
        if (auto* c = controller()) work(*c);
    });
}

}  // namespace

void uiState(const char* state_json) {
    withController([doc = copied(state_json)](ZTController& c) {
        base::Json parsed = base::Json::parse(doc, nullptr, false);
        if (parsed.is_object()) c.apply(parsed);
    });
}

void uiShow() {
    withController([](ZTController& c) { c.showWindow(); });
}

void uiHide() {
    withController([](ZTController& c) {
        c.hideForHandoff();
        stopInstanceSignal();
    });
}

void uiUnhide() {
    withController([](ZTController& c) {
        resumeInstanceSignal();
        c.unhideAfterHandoff();
    });
}

void uiQuit() {
    hop([] { QCoreApplication::quit(); });
}

// Without Qt WebEngine in the build, the page opens in the default browser.
void webOpen(int32_t, const char* url, const char*) {
    withController([url = copied(url)](ZTController& c) {
        if (!c.offscreen()) QDesktopServices::openUrl(QUrl(qtext(url)));
    });
}

void notice(const char* title, const char* body, const char*) {
    withController([title = copied(title), body = copied(body)](ZTController& c) {
        c.setLastNotice(qtext(title));
        if (!c.offscreen() && c.tray()->isVisible()) c.tray()->showMessage(qtext(title), qtext(body));
    });
}

void chatNew(int32_t unread) {
    withController([unread](ZTController& c) { c.chatNew(unread); });
}

void uiTestPair(const char* code) {
    withController([code = copied(code)](ZTController& c) {
        c.ui().codeField->setText(qtext(code));
        c.ui().pairButton->click();
    });
}

void uiTestFlip() {
    withController([](ZTController& c) { c.ui().flipBox->click(); });
}

void uiTestHelp() {
    withController([](ZTController& c) { (c.paired() ? c.ui().helpButton : c.ui().dropHelp)->click(); });
}

void uiTestConnect() {
    withController([](ZTController& c) { c.ui().connectButton->click(); });
}

void uiTestShow(int32_t index) {
    withController([index](ZTController& c) {
        c.ui().showPopup->setCurrentIndex(index);
        c.chooseShow(index);
    });
}

void uiSnapshot(const char* picture_path, const char* menu_path) {
    withController([picture = copied(picture_path), menu = copied(menu_path)](ZTController& c) {
        writeSnapshot(c, picture, menu);
    });
}

}  // namespace ztqt
