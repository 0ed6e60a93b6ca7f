// Direct USB printers: interfaces from the native layer (zt_list), filtered,
// named and printed to through zt_write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "printers/printer_info.h"

namespace printers {

struct usbIface {
    int32_t VID = 0, PID = 0, Class = 0, Num = 0;
    std::string Serial, Vendor, Product;
    uint32_t Location = 0;
};

std::vector<usbIface> listUSB();
// Printer interfaces, once per device.
std::vector<usbIface> usbPrinters(const std::vector<usbIface>& list);
// The ID after "usb:".
std::string usbID(const usbIface& iface);
std::string usbTitle(const usbIface& iface);
// Discovery's USB step (ZENTREL_TEST_USB adds a made-up printer).
std::vector<PrinterInfo> discoverUSB();
std::optional<usbIface> usbFind(const std::vector<usbIface>& list, std::string_view idRest);
// The "usb" way of Print; idRest is the ID after "usb:".
PrintResult printUSB(std::string_view idRest, std::string_view bytes);
base::Error usbError(uint32_t status, std::string_view step, int64_t written, int64_t total);

}  // namespace printers
