#include "doctor/examine.h"

#include <algorithm>

#include "base/format.h"
#include "doctor/agent_check.h"
#include "doctor/cups_check.h"
#include "doctor/device_check.h"
#include "doctor/network_check.h"
#include "doctor/usb_check.h"
#include "printers/discover.h"
#include "printers/print.h"

namespace doctor {
namespace {

// A printer named by its ID alone: the rest of the ID is its name.
printers::PrinterInfo fromID(std::string_view id) {
    auto split = printers::splitID(id);
    if (!split) return {std::string(id), "", std::string(id)};
    return {std::string(id), split->scheme, split->rest};
}

std::vector<Finding> examineOne(const printers::PrinterInfo& p) {
    auto split = printers::splitID(p.ID);
    const std::string scheme = split ? split->scheme : "";
    if (scheme == "tcp") return checkNetwork(p);
    if (scheme == "dev") return checkDevice(p);
    if (scheme == "cups") return checkCups(split->rest);
    if (scheme == "usb") return checkUsb(p.ID, split->rest);
    const char* check = "вид принтера";
    const char* choose = "Выберите принтер из списка принтеров агента";
    if (!split) return {fault(p.ID, check, base::format("непонятный принтер %q", p.ID), choose, "")};
    if (scheme == "com" || scheme == "spool")
        return {fault(p.ID, check, "на этой системе такой порт не поддерживается", choose, "")};
    return {fault(p.ID, check, base::format("агент не умеет печатать на %q", scheme), choose, "")};
}

bool hasQueue(const std::vector<printers::PrinterInfo>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const printers::PrinterInfo& p) { return p.Kind == "cups"; });
}

}  // namespace

std::vector<Finding> examinePrinters(const core::Config& cfg, std::string_view printerID) {
    std::vector<printers::PrinterInfo> list = printers::Discover(cfg);
    const bool every = printerID.empty();
    if (!every) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const printers::PrinterInfo& p) { return p.ID == printerID; });
        list = {it == list.end() ? fromID(printerID) : *it};
    }
    std::vector<Finding> out;
    for (const auto& p : list) {
        auto found = examineOne(p);
        out.insert(out.end(), found.begin(), found.end());
        if (auto last = lastPrint(p.ID)) out.push_back(*last);
    }
    // A stopped scheduler hides every queue from discovery, so it is named on its own.
    if (every && !hasQueue(list))
        if (auto down = schedulerDown()) out.push_back(*down);
    if (every) {
        auto agent = checkAgent(cfg);
        out.insert(out.end(), agent.begin(), agent.end());
    }
    return out;
}

}  // namespace doctor
