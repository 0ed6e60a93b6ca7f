// Pairing from the window: each submission is one attempt; a newer one
// makes an older attempt stop at its next retry.
#include "app/app.h"
#include "app/claim.h"
#include "app/pair_code.h"
#include "base/log.h"
#include "base/strings.h"

namespace app {
namespace {

constexpr const char* kEmpty = "Впишите код из приложения Tolvane.";
constexpr const char* kNotACode = "Это не похоже на код: в нём 8 латинских букв и цифр, например ABCD-EF23.";
constexpr const char* kChecking = "Проверяю код…";
// The five seconds are fixed text, while pair() sleeps for its retryWait argument, so callers have
// to pass a wait that agrees.
constexpr const char* kNoConnection = "Нет связи с сервером, пробую ещё раз через 5 секунд.";
constexpr const char* kRefused =
    "Код не подошёл: проверьте буквы или возьмите новый, старый живёт десять минут.";
// Asking again would get the same answer, so the attempt ends here.
constexpr const char* kNoKey = "Сервер не выдал ключ устройства — код не подошёл, попросите новый.";
constexpr const char* kPaired = "Готово. Выберите принтер и размер этикетки и нажмите «Печатать сюда».";

}  // namespace

// Tries the candidates in order. A refusal moves on to the next one, a missing device key ends the
// attempt, and other errors repeat the same candidate after retryWait. It blocks through those
// waits and takes mu itself, so the caller must not hold it.
void App::pair(const std::string& typed, base::Duration retryWait) {
    int64_t attempt = 0;
    {
        std::lock_guard lock(mu);
        // Taken before the text is looked at, so even an empty submission makes a waiting older
        // attempt give up.
        attempt = ++pairing.gen;
    }
    if (base::trimSpace(typed).empty()) return set([](App& a) { a.pairing.msg = kEmpty; });
    const std::vector<std::string> candidates = normalizeCode(typed);
    if (candidates.empty()) return set([](App& a) { a.pairing.msg = kNotACode; });
    set([](App& a) {
        a.busy = true;
        a.pairing.msg = kChecking;
    });
    for (const auto& candidate : candidates) {
        for (;;) {
            base::Error e = claimCode(*cfg, displayCode(candidate));
            if (e.ok()) {
                base::logf("привязан кодом из окна, устройство %s", cfg->device());
                set([](App& a) {
                    a.busy = false;
                    a.pairing.msg.clear();
                    a.paired = true;
                    a.online = Link::connecting;
                    a.pairing.open = false;
                    a.dropPanel.setText("");
                    a.setMsg(kPaired);
                });
                // The record already says paired and connecting when the agent starts, so this
                // update cannot overwrite what the agent reports later.
                return startAgent();
            }
            // Leaves only the retry loop; the outer loop goes on with the next candidate.
            if (e.is(kCodeRefused)) break;
            if (e.is(kNoDeviceKey)) {
                base::logf("привязка: %v — код %s больше не пробую", e, displayCode(candidate));
                return set([&](App& a) {
                    a.busy = false;
                    a.pairing.msg = kNoKey;
                    a.pairing.code = typed;
                });
            }
            base::logf("привязка: нет связи: %v", e);
            set([](App& a) {
                // busy is cleared for the wait although the attempt is still alive.
                a.busy = false;
                a.pairing.msg = kNoConnection;
            });
            // A false answer means that the wait was cut short, and the attempt ends without
            // touching the window. mu is not held here, so a newer submission can raise the number
            // meanwhile.
            if (!tasks.sleep(retryWait)) return;
            // Held only to the end of this pass, so the next claim runs without the lock. An
            // outdated attempt returns without a message and leaves the newer one's text in place.
            std::lock_guard lock(mu);
            if (pairing.gen != attempt) return;
        }
    }
    set([&](App& a) {
        // Reached only when every candidate was refused, because the other outcomes return from
        // inside the loop.
        a.busy = false;
        a.pairing.msg = kRefused;
        a.pairing.code = typed;
    });
}

}  // namespace app
