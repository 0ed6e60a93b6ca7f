/*
 * Maps USB vendor numbers to printer brands and judges whether an interface belongs to a printer.
 * Name lookup, the ID list and the printer test all read the one table, so a new row reaches them
 * together. usbVendorInID works without the table and only pulls the number out of text.
 */
#include <array>
#include <utility>

#include "printers/usb.h"

namespace printers {

namespace {

constexpr std::array<std::pair<int32_t, std::string_view>, 15> kVendors{{
    {0x0416, "Xprinter/Winbond"},
    {0x0483, "Xprinter/STM"},
    {0x1FC9, "Xprinter/NXP"},
    {0x1203, "TSC"},
    {0x0471, "Gprinter"},
    {0x6868, "Gprinter"},
    {0x0FE6, "Rongta/ICS"},
    {0x20D1, "HPRT"},
    {0x195F, "Godex"},
    {0x0A5F, "Zebra"},
    {0x1D90, "Citizen"},
    {0x0828, "Sato"},
    {0x154F, "SNBC"},
    {0x28E9, "Gprinter/GD32"},
    {0x0DD4, "Custom"},
}};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Indexes s unchecked, so the caller must pass at least four characters; ASCII case is ignored.
bool isVidMark(std::string_view s) {
    constexpr std::string_view mark = "VID_";
    for (size_t i = 0; i < mark.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != mark[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> usbVendorName(int32_t vid) {
    for (const auto& [id, name] : kVendors)
        if (id == vid) return name;
    return std::nullopt;
}

std::vector<int32_t> usbVendorIDs() {
    std::vector<int32_t> ids;
    for (const auto& entry : kVendors) ids.push_back(entry.first);
    return ids;
}

std::string usbMaker(int32_t vid) {
    auto name = usbVendorName(vid);
    if (!name) return "";
    // "Xprinter/STM" gives "Xprinter"; without a slash find returns npos and substr keeps the
    // whole name.
    return std::string(name->substr(0, name->find('/')));
}

std::optional<int32_t> usbVendorInID(std::string_view text) {
    // Leaves room for the mark and four digits: "VID_0A5F" builds 0, 10, 165, 2655, which is
    // 0x0A5F.
    for (size_t i = 0; i + 8 <= text.size(); ++i) {
        if (!isVidMark(text.substr(i, 4))) continue;
        int32_t vid = 0;
        bool hex = true;
        for (size_t k = i + 4; k < i + 8 && hex; ++k) {
            int d = hexDigit(text[k]);
            hex = d >= 0;
            // A bad digit adds -1, but hex is then false, so vid is dropped and the search goes
            // on.
            vid = vid * 16 + d;
        }
        if (hex) return vid;
    }
    return std::nullopt;
}

bool usbIsPrinter(const usbIface& iface) {
    // USB class 255 is vendor-specific and says nothing about printing, hence the vendor lookup.
    return iface.Class == 7 || (iface.Class == 255 && usbVendorName(iface.VID).has_value());
}

}  // namespace printers
