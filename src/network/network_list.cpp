/*
 * Adds and removes network printers in the saved configuration. Adding has two steps: the check
 * parses, looks for a duplicate and connects without changing the configuration, and a second call
 * appends and saves, so the caller can reload in between. Removing does its work in one call. Each
 * edit starts from the current list and compares entries by printer, not by spelling.
 */
#include "network/network_list.h"

#include <algorithm>

#include "base/format.h"
#include "doctor/network_check.h"
#include "network/address.h"
#include "printers/tcp_printer.h"

namespace network {
namespace {

// A list found changed in the file wins over the one in memory, so an edit builds on what another
// process saved. An unset list counts as empty.
std::vector<std::string> currentList(const core::Config& cfg) {
    core::Config::NetworkList list = cfg.networkChangedInFile().value_or(cfg.network());
    return list.value_or(std::vector<std::string>{});
}

// The pointer leads into the given list and is valid only until that list changes; null means no
// match.
const std::string* findSame(const std::vector<std::string>& list, std::string_view entry) {
    auto it =
        std::find_if(list.begin(), list.end(), [&](const std::string& e) { return samePrinter(e, entry); });
    return it == list.end() ? nullptr : &*it;
}

// The text goes on after a colon in the seller's line, hence the small letter. П takes two bytes
// in UTF-8, so its size is computed instead of assuming 1.
std::string lowerFirst(std::string text) {
    // Only the Cyrillic capital П of «Принтер …» starts the doctor's texts.
    if (text.starts_with("Принтер")) text.replace(0, std::string("П").size(), "п");
    return text;
}

}  // namespace

Reach lookAt(const std::string& entry) {
    const printers::PrinterInfo p{"tcp:" + entry, "tcp", entry};
    const std::string address = printers::withDefaultPort(entry);
    // TSPL is asked for its status; a ZPL printer just leaves it unanswered.
    printers::TcpProbe probe = printers::probeTCP(entry, "tspl");
    // Only a failed connection counts as not reached. A printer that closes at once or leaves the
    // status request unanswered is still reached and can be added without --anyway.
    if (!probe.connected) return {false, lowerFirst(doctor::connectFinding(p, probe).Problem)};
    if (probe.closed)
        return {true, base::format("принтер %s принимает подключение, но сразу разрывает его", address)};
    if (!probe.status)
        return {true, base::format("принтер %s на связи; на запрос состояния TSPL не ответил (так молчат и "
                                   "ZPL-принтеры)",
                                   address)};
    return {true, base::format("принтер %s на связи, состояние «%s»", address,
                               printers::tsplStatus(*probe.status))};
}

Checked checkNewPrinter(const core::Config& cfg, std::string_view typed, bool anyway) {
    auto entry = parseAddress(typed);
    if (!entry) return {false, "", "Не добавил: " + entry.error().text() + "."};
    const std::vector<std::string> list = currentList(cfg);
    // Looking for a duplicate before connecting spares the seller the wait for a printer already
    // listed.
    if (const std::string* same = findSame(list, *entry))
        return {false, *entry,
                base::format("Принтер %s уже в списке (как «%s»), ничего не меняю.", *entry, *same)};
    Reach reach = lookAt(*entry);
    if (!reach.reached && !anyway)
        return {false, *entry,
                base::format("Не добавил %s: %s. Проверьте адрес или добавьте без проверки (--anyway).",
                             *entry, reach.said)};
    // The look is made even with anyway, so "без проверки" appears only if the printer could not
    // be reached.
    const char* how = reach.reached ? "" : " без проверки";
    return {true, *entry,
            base::format("Добавил сетевой принтер %s%s (ID tcp:%s): %s.", *entry, how, *entry, reach.said)};
}

// Does not test checked.ok, so the caller must have done so before.
base::Error addChecked(core::Config& cfg, const Checked& checked) {
    std::vector<std::string> list = currentList(cfg);
    if (const std::string* same = findSame(list, checked.entry))
        return base::Error(
            base::format("Принтер %s уже в списке (как «%s»), ничего не меняю.", checked.entry, *same));
    list.push_back(checked.entry);
    cfg.setNetwork(std::move(list));
    return cfg.save();
}

Removed removePrinter(core::Config& cfg, std::string_view typed) {
    auto entry = parseAddress(typed);
    if (!entry) return {false, "Не убрал: " + entry.error().text() + "."};
    std::vector<std::string> list = currentList(cfg);
    const std::string* same = findSame(list, *entry);
    if (!same) {
        std::string listed;
        for (const auto& e : list) listed += (listed.empty() ? "" : ", ") + e;
        return {false, base::format("Принтера %s нет в списке сетевых принтеров (в списке: %s).", *entry,
                                    listed.empty() ? std::string("пусто") : listed)};
    }
    // The pointer leads into the list, so the text is copied before erase moves or destroys it.
    const std::string removed = *same;
    // Vector elements lie side by side, so the pointer's distance from data() is the entry's
    // index.
    list.erase(list.begin() + (same - list.data()));
    cfg.setNetwork(std::move(list));
    if (base::Error e = cfg.save()) return {false, "Не убрал: настройки не сохранились: " + e.text() + "."};
    return {true, base::format("Убрал сетевой принтер %s из списка.", removed)};
}

}  // namespace network
