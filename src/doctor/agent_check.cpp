/*
 * Turns the tail of the print history into findings about the agent and its printers. history()
 * parses the journal lines into attempts, and both public functions call it afresh, sharing no
 * state. They rely on the lines coming oldest first: checkAgent() searches backwards for the
 * newest server job, while lastPrints() walks forwards so that later attempts replace earlier
 * ones.
 */
#include "doctor/agent_check.h"

#include <optional>

#include "base/format.h"
#include "base/json.h"
#include "core/journal.h"

namespace doctor {
namespace {

// Both answers look back this many lines and no further: a printer last used before them gets no
// entry from lastPrints().
constexpr size_t kHistoryLines = 500;

struct Attempt {
    std::string at, kind, printer, error;
    bool ok = false;
};

std::vector<Attempt> history() {
    std::vector<Attempt> out;
    for (const auto& line : core::historyTail(kHistoryLines)) {
        auto json = base::parseJson(line);
        if (!json || !json->is_object()) continue;
        // The outcome of reading the fields is ignored, so an object that lacks some of them still
        // counts as an attempt.
        Attempt a;
        (void)base::JsonFields(*json)
            .field("at", a.at)
            .field("kind", a.kind)
            .field("printer", a.printer)
            .field("error", a.error)
            .field("ok", a.ok);
        out.push_back(std::move(a));
    }
    return out;
}

// Time of the newest attempt of kind "job", whether it printed or failed; "" when the tail holds
// none.
std::string lastServerJob(const std::vector<Attempt>& attempts) {
    for (auto it = attempts.rbegin(); it != attempts.rend(); ++it)
        if (it->kind == "job") return it->at;
    return "";
}

}  // namespace

std::vector<Finding> checkAgent(const core::Config& cfg) {
    const char* check = "привязка к аккаунту";
    if (!cfg.paired())
        return {warning(
            "", check, "Агент не привязан к аккаунту: задания с сервера на этот компьютер не приходят",
            "Откройте окно агента и введите одноразовый код привязки из приложения", "токена нет")};
    const std::string last = lastServerJob(history());
    return {passed("", check,
                   base::format("устройство %s; последнее задание с сервера: %s", cfg.device(),
                                last.empty() ? "не было" : last))};
}

std::map<std::string, Finding> lastPrints() {
    std::map<std::string, Finding> out;
    const char* check = "последняя печать";
    // Attempts of every kind count here, not just "job".
    for (const auto& a : history()) {
        if (a.ok) {
            out.insert_or_assign(a.printer, passed(a.printer, check, a.at + ": напечатано"));
            continue;
        }
        out.insert_or_assign(
            a.printer, warning(a.printer, check, "Последняя печать не удалась: " + a.error,
                               "Если причина не названа выше, напечатайте пробную этикетку из окна агента",
                               a.at + ": " + a.error));
    }
    return out;
}

}  // namespace doctor
