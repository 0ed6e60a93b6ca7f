// Discovery: which printers exist right now, in a fixed order of ways.
#pragma once

#include <string>
#include <vector>

#include "core/config.h"
#include "printers/printer_info.h"
#include "printers/titles.h"

namespace printers {

// CUPS queues, device files, direct USB printers (when ZENTREL_USB_DIRECT
// is "1"), the configured network printers, then those the network
// announces (once browseNetwork runs). Never fails: a way that cannot be
// asked adds nothing. Network printers are not contacted.
std::vector<PrinterInfo> Discover(const core::Config& cfg);
// The same with the CUPS queues of a listing made earlier: the other ways
// answer at once, CUPS may hang.
std::vector<PrinterInfo> Discover(const core::Config& cfg, const std::vector<PrinterInfo>& cupsQueues);

// The CUPS part of discovery with the queue descriptions the names take.
struct CupsListing {
    std::vector<PrinterInfo> queues;
    NameTable descriptions;
    bool operator==(const CupsListing&) const = default;
};
CupsListing listCups();

// Every path matching the pattern, sorted, as a "dev:" printer.
std::vector<PrinterInfo> devicePrinters(const std::string& pattern = "/dev/usb/lp*");

// The configuration's network list as "tcp:" printers, in file order.
std::vector<PrinterInfo> networkPrinters(const core::Config& cfg);

}  // namespace printers
