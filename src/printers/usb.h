// Direct USB printers: interfaces from the native layer (zt_list), filtered,
// named and printed to through zt_write. Used from any background task; the
// print lock of the callers serialises printUSB.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "printers/pieces.h"
#include "printers/printer_info.h"

namespace printers {

struct usbIface {
    int32_t VID = 0, PID = 0, Class = 0, Num = 0;
    std::string Serial, Vendor, Product;
    uint32_t Location = 0;
};

// The vendor table: maker name such as "Xprinter/STM", or none.
std::optional<std::string_view> usbVendorName(int32_t vid);
// The vendor IDs of the table, in its order.
std::vector<int32_t> usbVendorIDs();
// The maker name before any "/", "" for a vendor outside the table.
std::string usbMaker(int32_t vid);
// The vendor ID of the first "VID_" + four hex digits (any letter case) in text.
std::optional<int32_t> usbVendorInID(std::string_view text);
// Printer class 7, or vendor-specific 255 of a vendor in the table.
bool usbIsPrinter(const usbIface& iface);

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
// The same, each piece one write as soon as it is made.
PrintResult printUSB(std::string_view idRest, const NextPiece& next);
base::Error usbError(uint32_t status, std::string_view step, int64_t written, int64_t total);

}  // namespace printers
