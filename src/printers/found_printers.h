// Printers announced on the local network (DNS-SD through the desktop's
// Avahi daemon), which discovery lists after the configured network list.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "printers/printer_info.h"

namespace printers {

// The words that mark a found printer wherever printers are shown.
inline constexpr const char* kFoundMark = "найден в сети";

// One service as the browser reports it (native/bridge.h, zt_dnssd_service).
struct Announced {
    std::string name, address;
    int port = 0;
    int kind = 0;  // ZT_DNSSD_RAW, ZT_DNSSD_IPP or ZT_DNSSD_LPD
    std::string pdl, product, ty, mfg;
};

// Whether an IPP or LPD service's TXT record says the printer speaks a
// label language: "pdl" names a ZPL, TSPL or EPL type, or "product", "ty"
// or "usb_MFG" names a maker of label printers.
bool speaksLabelLanguage(const Announced& a);

// The printers to list: every raw-port service at its port, and the address
// of an IPP or LPD service that speaks a label language at port 9100 when
// no raw service of that address is listed. Each as kind "tcp", ID
// "tcp:" + address + ":" + port, the announced name, marked found; one per
// ID, sorted by name; none that the configured list already names.
std::vector<PrinterInfo> foundPrinters(const std::vector<Announced>& announced,
                                       const core::Config::NetworkList& configured);

// What the browser holds now; nothing is asked on the network.
std::vector<Announced> announcedNow();

// Starts the browser once per process; without a daemon it logs once why
// nothing is found. onChange, when given, replaces the earlier one and runs
// on the browser's thread after each change (it must return at once).
void browseNetwork(std::function<void()> onChange = {});
// The same, then waits up to limit for the network's first answers: for a
// command that lists once.
void browseNetworkNow(std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace printers
