// A direct USB printer: whether this user may open its interface now, and
// if not, what stands in the way. Asks the native layer (zt_usb_check),
// which never writes to the printer or takes it from a driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/finding.h"

namespace doctor {

std::vector<Finding> checkUsb(const std::string& printerID, std::string_view idRest);

// A process that has the device node open, as /proc shows it.
struct Holder {
    int pid = 0;
    std::string name;
};
// procRoot is /proc but for tests; a node path matches a link that ends with it.
std::optional<Holder> nodeHolder(const std::string& node, const std::string& procRoot = "/proc");

// Where the access rule of the agent's kit lives when it is installed; "" when not.
std::string installedRule();

}  // namespace doctor
