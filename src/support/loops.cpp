/*
 * Runs two polling loops that ask for chat news and notices and pass what they find to the
 * callbacks in LoopSide. Each public function wraps its loop in guarded, which turns an exception
 * into a log line. A round checks the feature and the pairing anew, makes its request and sleeps
 * 60 seconds; a FailureLog keeps repeated errors to one line until a round succeeds.
 */
#include "support/loops.h"

#include <exception>

#include "base/log.h"
#include "support/chat.h"

namespace support {
namespace {

using std::chrono::seconds;

bool switchedOn(const core::Config& cfg, const LoopSide& side, std::string_view feature) {
    return side.featureOn(feature) && cfg.paired();
}

// Logs a run of failures once.
class FailureLog {
public:
    explicit FailureLog(const char* format) : m_format(format) {}
    void failed(const base::Error& err) {
        if (!m_logged) base::logf(m_format, err);
        m_logged = true;
    }
    void succeeded() { m_logged = false; }

private:
    // Kept as a bare pointer, so the text must outlive the object; both loops pass literals.
    const char* m_format;
    bool m_logged = false;
};

void runChatLoop(const core::Config& cfg, const LoopSide& side) {
    if (!side.sleep(seconds(15))) return;
    int64_t announced = loadChatSeen();
    FailureLog failures("чат: %v");
    do {
        // continue in a do-while jumps to the condition, so a switched-off round still sleeps 60
        // seconds; it also skips pushUI.
        if (!switchedOn(cfg, side, "chat")) continue;
        auto news = chatCheck(cfg, announced);
        if (news) {
            if (news->fresh && side.chatNew) side.chatNew(news->unread);
            failures.succeeded();
        } else {
            failures.failed(news.error());
        }
        // Reached after a failed check as well as a good one.
        if (side.pushUI) side.pushUI();
    } while (side.sleep(seconds(60)));
}

void runNoticeLoop(const core::Config& cfg, const LoopSide& side) {
    if (!side.sleep(seconds(20))) return;
    // Read once per run; from here noticesCheck raises this variable, and the file is read again
    // only at the next start.
    int64_t position = loadNoticeSeen();
    FailureLog failures("уведомления: %v");
    do {
        if (!switchedOn(cfg, side, "notices")) continue;
        auto found = noticesCheck(cfg, position);
        if (!found) {
            failures.failed(found.error());
            // Goes to the sleep below, past succeeded(), so the run of failures stays open.
            continue;
        }
        if (!found->empty() && side.showNotice) {
            const notice& first = found->front();
            base::logf("уведомления: %d новых, первое «%s»", found->size(), first.Title);
            side.showNotice(static_cast<int>(found->size()), first);
        }
        failures.succeeded();
    } while (side.sleep(seconds(60)));
}

// A fault of the loop ends the loop alone; printing goes on.
void guarded(const char* format, const std::function<void()>& loop) {
    try {
        loop();
    } catch (const std::exception& e) {
        base::logf(format, e.what());
    } catch (...) {
        base::logf(format, "непредвиденный сбой");
    }
}

}  // namespace

void chatLoop(const core::Config& cfg, const LoopSide& side) {
    guarded("чат: %v (печать идёт и без него)", [&] { runChatLoop(cfg, side); });
}

void noticeLoop(const core::Config& cfg, const LoopSide& side) {
    guarded("уведомления: %v (печать идёт и без них)", [&] { runNoticeLoop(cfg, side); });
}

}  // namespace support
