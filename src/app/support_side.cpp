// Support from the window: the diagnostics run, the web windows and the
// support bot, and the chat and notice loops of the paired agent.
#include "app/support_side.h"

#include "app/app.h"
#include "app/desktop_calls.h"
#include "app/server_features.h"
#include "base/log.h"
#include "doctor/examine.h"
#include "doctor/report.h"
#include "native/bridge.h"
#include "support/chat.h"
#include "support/diag_send.h"
#include "support/loops.h"
#include "support/support_settings.h"

namespace app {
namespace {

// The sleep callback keeps a reference to the record, so the record must outlive the loops that
// use this side.
support::LoopSide loopSide(App& a) {
    support::LoopSide side;
    side.featureOn = [](std::string_view name) { return featureOn(name); };
    side.sleep = [&a](base::Duration d) { return a.tasks.sleep(d); };
    side.chatNew = [](int unread) { desktopCalls().chatNew(unread); };
    side.pushUI = [] { desktopCalls().pushUI(); };
    side.showNotice = [](int count, const support::notice& first) {
        desktopCalls().showNotice(count, first);
    };
    return side;
}

// Lets no exception out: help() sets helpBusy before this call and clears it after, so a throw
// would leave it set and later requests would return at once. A failure is logged and answered
// with the fixed no-server text.
std::string guardedHelp(const core::Config& cfg, const PrinterList& printers) {
    // The feature list is copied once here, so a poll during the run does not change what the run
    // sees.
    const support::DiagSide side{serverFeatures(),
                                 [](const std::string& url) { return desktopCalls().openURL(url); },
                                 // What `doctor --json` prints, so support reads the same findings.
                                 [&cfg] { return doctor::reportJson(doctor::examinePrinters(cfg)); }};
    try {
        return support::helpNow(cfg, printers, side);
    } catch (const std::exception& e) {
        base::logf("разбор печати: %v", e.what());
    } catch (...) {
        base::logf("разбор печати: %v", "непредвиденный сбой");
    }
    return support::kDiagNoServer;
}

struct webPage {
    base::Result<std::string> url;
    const char* title;
};

// Page 1 is the profile, any other number the chat, which needs a pass first. A failed pass
// travels in url beside the title, so openWeb can name the page in its message.
webPage pageOf(const core::Config& cfg, int page) {
    if (page == 1) return {support::profileURL(cfg), "Мои данные"};
    auto pass = support::chatPassFor(cfg, true);
    if (!pass) return {base::fail(pass.error()), "Чат с Tolvane"};
    return {pass->URL, "Чат с Tolvane"};
}

}  // namespace

void showNoticeNatively(int count, const support::notice& first) {
    const std::string body = support::noticeBody(count, first);
    // The temporary link string lives until the call returns, so its pointer is good only for that
    // long.
    zt_notice(first.Title.c_str(), body.c_str(), support::noticeLink(first).c_str());
}

void openSupport(App& a) {
    // If the link does not open, the bot's name is shown as text so the user can find it by hand.
    if (desktopCalls().openURL(std::string(support::kSupportLink))) return;
    a.setDrop("Напишите нам в Telegram: @" + std::string(support::kSupportBot) + ".");
}

void App::startSupportLoops() {
    {
        std::lock_guard lock(mu);
        // Check and mark happen under one lock, so two callers cannot both start the loops. With
        // supportLoops off the mark stays unset, and a later call can still start them.
        if (m_supportLoopsOn || !supportLoops) return;
        m_supportLoopsOn = true;
    }
    tasks.spawn([this] { support::chatLoop(*cfg, loopSide(*this)); });
    tasks.spawn([this] { support::noticeLoop(*cfg, loopSide(*this)); });
}

// Marks the run and copies what it needs under the lock, works without it, then stores the result
// through set(). A second call during a run does nothing.
void App::help() {
    bool isPaired;
    PrinterList found;
    {
        std::lock_guard lock(mu);
        if (helpBusy) return;
        helpBusy = true;
        // Remembered for the whole run, so the result lands where the progress text went even if
        // the pairing changes meanwhile.
        isPaired = paired;
        if (isPaired)
            setMsg(helpMsg = "Отправляю разбор…");
        else
            dropPanel.setText("Собираю разбор…");
        found = printers;
    }
    push();
    const std::string result = guardedHelp(*cfg, found);
    set([isPaired, &result](App& a) {
        a.helpBusy = false;
        // Putting the same text in helpMsg and msg is what makes statusLine keep it in place of
        // the USB hint.
        if (isPaired)
            a.setMsg(a.helpMsg = result);
        else
            a.dropPanel.setText(result);
    });
}

void App::openWeb(int page) {
    const webPage p = pageOf(*cfg, page);
    if (!p.url) {
        base::logf("чат: %v", p.url.error());
        set([&p](App& a) {
            a.setMsg(std::string(p.title) + " сейчас не открывается: " + p.url.error().text(), true);
        });
        return;
    }
    zt_web_open(page, p.url->c_str(), p.title);
    push();
}

}  // namespace app
