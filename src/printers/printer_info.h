// One discovered printer. The ID ("usb:...", "cups:...", "dev:...",
// "tcp:...") is the key under which the server, the window and the local
// files name a printer.
#pragma once

#include <string>

#include "base/error.h"
#include "base/json.h"

namespace printers {

struct PrinterInfo {
    std::string ID;
    std::string Kind;  // "cups", "dev", "usb" or "tcp"
    std::string Name;  // queue name, device path, USB title or address as entered
    // Announced on the network rather than added by the seller.
    bool Found = false;
    bool operator==(const PrinterInfo&) const = default;
};

// What a print way answers: the printer's status text ("" when none was
// read) and the error, if any.
struct PrintResult {
    std::string status;
    base::Error error;
};

inline base::OrderedJson toJson(const PrinterInfo& p) {
    base::OrderedJson j = base::OrderedJson::object();
    j["id"] = p.ID;
    j["kind"] = p.Kind;
    j["name"] = p.Name;
    return j;
}

}  // namespace printers
