// Names of printers for people, and the printer language a name suggests.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "printers/printer_info.h"

namespace printers {

// "zpl" for Zebra's USB vendor ID or a name that mentions zebra, zdesigner
// or zpl; "tspl" otherwise.
std::string guessProtocol(std::string_view text);

std::string printerTitle(std::string_view id, std::string_view kind, std::string_view name);
// Titles in list order; a repeated title gets " 2", " 3", ... appended.
std::vector<std::string> printerTitles(const std::vector<PrinterInfo>& list);

using NameTable = std::map<std::string, std::string>;

// ID -> display name: CUPS descriptions, then the raw names of every other way.
NameTable printerNames(const std::vector<PrinterInfo>& list);
// The same from a descriptions table already read.
NameTable printerNames(NameTable cupsDescriptions, const std::vector<PrinterInfo>& list);

// The display name of one ID: the table's entry, else the ID's rest with
// "_" read as blanks, else the ID itself.
std::string printerName(const NameTable& names, std::string_view id);

}  // namespace printers
