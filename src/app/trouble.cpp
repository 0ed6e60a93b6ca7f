#include "app/trouble.h"

#include "app/app.h"
#include "app/print_trace.h"
#include "app/printer_doctor.h"
#include "base/log.h"
#include "native/bridge.h"

namespace app {
namespace {

constexpr const char* kLabelTitle = "Этикетка с сервера не напечаталась";
constexpr const char* kOfflineTitle = "Нет связи с сервером";
constexpr const char* kOfflineBody =
    "Больше минуты нет связи с сервером, Tolvane пробует снова. Пока её нет, этикетки из приложения не "
    "печатаются.";
// A success line says nothing true while the server is out of reach.
constexpr const char* kDonePrefix = "Готово";

// Whether this failure opens a run and so is the one to notify.
bool firstOfRun(App& r) {
    if (r.trouble.notified) return false;
    r.trouble.notified = true;
    return true;
}

// A run ends when nothing stands any more; the next failure notifies again.
void settle(App& r) {
    if (r.trouble.label.empty() && !r.trouble.offlineLong) r.trouble.notified = false;
}

// Clicking it shows the window (a notice without a link).
void notify(const char* title, const std::string& body) {
    base::logf("уведомление о сбое: «%s»", title);
    zt_notice(title, body.c_str(), "");
}

}  // namespace

void labelFailed(App& a, const std::string& why) {
    bool first = false;
    a.set([&](App& r) {
        r.setMsg(kJobFailed + why, true);
        r.trouble.label = r.msg;
        first = firstOfRun(r);
    });
    if (first) notify(kLabelTitle, why);
}

void labelPrinted(App& a, const std::string& printerID, int labels) {
    a.set([&](App& r) {
        notePrinted(r.trace, printerID, labels, base::now());
        r.trouble.label.clear();
        if (r.msg.starts_with(kJobFailed)) r.setMsg("");
        settle(r);
    });
}

void pollFailed(App& a) {
    bool first = false;
    a.set([&](App& r) {
        r.online = Link::offline;
        if (r.msg.starts_with(kDonePrefix)) r.setMsg("");
        const base::MonoTime now = base::monoNow();
        if (!r.trouble.offlineSince) r.trouble.offlineSince = now;
        if (!r.trouble.offlineLong && now - *r.trouble.offlineSince > kOfflineNotice) {
            r.trouble.offlineLong = true;
            first = firstOfRun(r);
        }
    });
    if (first) notify(kOfflineTitle, kOfflineBody);
}

void connectionBack(App& r) {
    r.trouble.offlineSince.reset();
    r.trouble.offlineLong = false;
    settle(r);
}

std::string warningText(const App& a) {
    std::string text = a.trouble.label;
    if (a.trouble.offlineLong) text += (text.empty() ? "" : "\n") + std::string(kOfflineWarning);
    return text;
}

}  // namespace app
