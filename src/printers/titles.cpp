/*
 * Turns printer IDs into text for people and picks a printer language from an ID or name.
 * printerTitle goes by the scheme that splitID finds, and printerTitles numbers its repeats. A
 * NameTable is built first, from CUPS descriptions and the listed names, and printerName then
 * looks IDs up in it.
 */
#include "printers/titles.h"

#include "base/strings.h"
#include "printers/cups.h"
#include "printers/print.h"
#include "printers/usb.h"

namespace printers {

std::string guessProtocol(std::string_view text) {
    // An ID such as "usb:VID_0A5F&PID_0164#D4J1" mentions none of the words below, so the vendor
    // ID has to decide.
    if (auto vid = usbVendorInID(text); vid && *vid == 0x0A5F) return "zpl";
    const std::string lower = base::asciiLower(text);
    for (std::string_view word : {"zebra", "zdesigner", "zpl"})
        if (lower.find(word) != std::string::npos) return "zpl";
    return "tspl";
}

std::string printerTitle(std::string_view id, std::string_view, std::string_view name) {
    auto parsed = splitID(id);
    const std::string scheme = parsed ? parsed->scheme : "";
    const std::string rest = parsed ? parsed->rest : std::string(id);
    if (scheme == "com") return "Принтер на порту " + rest;
    if (scheme == "tcp") return "Сетевой принтер " + rest;
    if (scheme == "usb") {
        if (auto vid = usbVendorInID(rest); vid && usbVendorName(*vid))
            return "Термопринтер " + usbMaker(*vid) + " (USB)";
        // Without a '#' find returns npos and the whole rest stays; "VID_1234&PID_0001#SN9" loses
        // its serial.
        return "Принтер " + rest.substr(0, rest.find('#')) + " (USB)";
    }
    return name.empty() ? rest : std::string(name);
}

std::vector<std::string> printerTitles(const std::vector<PrinterInfo>& list) {
    std::map<std::string, int> seen;
    std::vector<std::string> out;
    for (const auto& p : list) {
        std::string title = printerTitle(p.ID, p.Kind, p.Name);
        int n = ++seen[title];
        out.push_back(n == 1 ? title : title + " " + std::to_string(n));
    }
    return out;
}

NameTable printerNames(NameTable names, const std::vector<PrinterInfo>& list) {
    // CUPS rows are skipped so that their raw name cannot replace a description already in the
    // table.
    for (const auto& p : list)
        if (p.Kind != "cups" && !p.Name.empty()) names[p.ID] = p.Name;
    return names;
}

NameTable printerNames(const std::vector<PrinterInfo>& list) {
    return printerNames(cupsDescriptions().value_or(NameTable{}), list);
}

std::string printerName(const NameTable& names, std::string_view id) {
    if (auto it = names.find(std::string(id)); it != names.end() && !it->second.empty()) return it->second;
    auto parsed = splitID(id);
    if (!parsed) return std::string(id);
    std::string rest = parsed->rest;
    for (char& c : rest)
        if (c == '_') c = ' ';
    return rest;
}

}  // namespace printers
