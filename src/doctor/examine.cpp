#include "doctor/examine.h"

#include <algorithm>

#include "base/format.h"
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
    return {fault(p.ID, "вид принтера", base::format("Агент не умеет печатать на %q", p.ID),
                  "Выберите принтер из списка принтеров агента", "")};
}

}  // namespace

std::vector<Finding> examinePrinters(const core::Config& cfg, std::string_view printerID) {
    std::vector<printers::PrinterInfo> list = printers::Discover(cfg);
    if (!printerID.empty()) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const printers::PrinterInfo& p) { return p.ID == printerID; });
        list = {it == list.end() ? fromID(printerID) : *it};
    }
    std::vector<Finding> out;
    for (const auto& p : list) {
        auto found = examineOne(p);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

}  // namespace doctor
