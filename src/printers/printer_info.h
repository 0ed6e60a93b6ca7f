// One discovered printer. The ID ("usb:...", "cups:...", "dev:...",
// "tcp:...") is the key under which the server, the window and the local
// files name a printer.
#pragma once

#include <string>

#include "base/json.h"

namespace printers {

struct PrinterInfo {
    std::string ID;
    std::string Kind;  // "cups", "dev", "usb" or "tcp"
    std::string Name;  // queue name, device path, USB title or address as entered
    bool operator==(const PrinterInfo&) const = default;
};

inline base::OrderedJson toJson(const PrinterInfo& p) {
    base::OrderedJson j = base::OrderedJson::object();
    j["id"] = p.ID;
    j["kind"] = p.Kind;
    j["name"] = p.Name;
    return j;
}

}  // namespace printers
