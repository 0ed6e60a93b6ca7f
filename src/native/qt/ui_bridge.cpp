// The window area's hops (zt_ui_ and the others of native/bridge.h):
// each copies its arguments at once and runs on the main thread later.
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "native/qt/drop_view.h"
#include "native/qt/hop.h"
#include "native/qt/session.h"
#include "native/qt/snapshot.h"
#include "native/qt/web_windows.h"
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

// The test clicks reach a control as a user's would: not while it is
// disabled or out of sight.
bool canTouch(ZTController& c, const QWidget* control) {
    return control->isEnabled() && control->isVisibleTo(c.ui().window);
}

void clickAsUser(ZTController& c, QAbstractButton* button) {
    if (canTouch(c, button)) button->click();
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

void webOpen(int32_t kind, const char* url, const char* title) {
    withController([kind, url = copied(url), title = copied(title)](ZTController& c) {
        c.openWeb(kind, qtext(url), qtext(title));
    });
}

void notice(const char* title, const char* body, const char* link) {
    withController([title = copied(title), body = copied(body), link = copied(link)](ZTController& c) {
        c.noticeTitle(qtext(title), qtext(body), qtext(link));
    });
}

void chatNew(int32_t unread) {
    withController([unread](ZTController& c) { c.chatArrived(unread); });
}

void uiTestPair(const char* code) {
    withController([code = copied(code)](ZTController& c) {
        if (canTouch(c, c.ui().codeField)) c.ui().codeField->setText(qtext(code));
        clickAsUser(c, c.ui().pairButton);
    });
}

void uiTestFlip() {
    withController([](ZTController& c) { clickAsUser(c, c.ui().flipBox); });
}

void uiTestHelp() {
    withController([](ZTController& c) { clickAsUser(c, c.paired() ? c.ui().helpButton : c.ui().dropHelp); });
}

void uiTestConnect() {
    withController([](ZTController& c) { clickAsUser(c, c.ui().connectButton); });
}

void uiTestShow(int32_t index) {
    withController([index](ZTController& c) {
        QComboBox* popup = c.ui().showPopup;
        if (!canTouch(c, popup) || index < 0 || index >= popup->count()) return;
        popup->setCurrentIndex(index);
        // What the pop-up sends when the user picks an item.
        emit popup->activated(index);
    });
}

void uiTestCloseWeb() {
    withController([](ZTController& c) {
        for (int page : {0, 1})
            if (QWidget* window = c.web().window(page)) window->close();
    });
}

void uiSnapshot(const char* picture_path, const char* menu_path) {
    withController([picture = copied(picture_path), menu = copied(menu_path)](ZTController& c) {
        writeSnapshot(c, picture, menu);
    });
}

}  // namespace ztqt
