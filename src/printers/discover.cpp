#include "printers/discover.h"

#include <glob.h>

#include <cstdlib>
#include <string_view>

#include "printers/cups.h"
#include "printers/found_printers.h"
#include "printers/usb.h"

namespace printers {
namespace {

void append(std::vector<PrinterInfo>& to, std::vector<PrinterInfo> more) {
    for (auto& p : more) to.push_back(std::move(p));
}

bool usbDirect() {
    const char* v = std::getenv("ZENTREL_USB_DIRECT");
    return v && std::string_view(v) == "1";
}

}  // namespace

std::vector<PrinterInfo> devicePrinters(const std::string& pattern) {
    std::vector<PrinterInfo> out;
    glob_t found{};
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            std::string path = found.gl_pathv[i];
            out.push_back({"dev:" + path, "dev", path});
        }
    }
    ::globfree(&found);
    return out;
}

std::vector<PrinterInfo> networkPrinters(const core::Config& cfg) {
    std::vector<PrinterInfo> out;
    const core::Config::NetworkList list = cfg.network();
    if (!list) return out;
    for (const auto& entry : *list) out.push_back({"tcp:" + entry, "tcp", entry});
    return out;
}

std::vector<PrinterInfo> Discover(const core::Config& cfg) { return Discover(cfg, cupsPrinters()); }

std::vector<PrinterInfo> Discover(const core::Config& cfg, const std::vector<PrinterInfo>& cupsQueues) {
    std::vector<PrinterInfo> out = cupsQueues;
    append(out, devicePrinters());
    if (usbDirect()) append(out, discoverUSB());
    append(out, networkPrinters(cfg));
    append(out, foundPrinters(announcedNow(), cfg.network()));
    return out;
}

CupsListing listCups() {
    CupsListing out;
    out.queues = cupsPrinters();
    out.descriptions = cupsDescriptions().value_or(NameTable{});
    return out;
}

}  // namespace printers
