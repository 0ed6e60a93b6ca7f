// Adding and removing the seller's network printers: the entry is checked as
// the doctor checks it, then the configuration's network list is saved.
#pragma once

#include <string>
#include <string_view>

#include "core/config.h"

namespace network {

// What the doctor's look at a network printer found, in one Russian clause
// ("принтер 10.0.0.5:9100 на связи, состояние «ready»").
struct Reach {
    bool reached = false;  // it took a connection within 5 s
    std::string said;
};
Reach lookAt(const std::string& entry);

// An address checked for adding: the entry to keep, or why not.
struct Checked {
    bool ok = false;
    std::string entry;
    std::string line;  // the one Russian line for the seller
};
// Refuses bad input and an entry the list holds already; connects (at most
// 5 s) and asks a TSPL status; refuses an unreachable printer unless anyway.
Checked checkNewPrinter(const core::Config& cfg, std::string_view typed, bool anyway);

// Appends a checked entry to the list the file holds now and saves the
// record (atomically, as every save); the record's list follows.
// Returns the error, or refuses an entry added meanwhile.
base::Error addChecked(core::Config& cfg, const Checked& checked);

// Removes the entry that names the same printer; the line for the seller.
struct Removed {
    bool ok = false;
    std::string line;
};
Removed removePrinter(core::Config& cfg, std::string_view typed);

}  // namespace network
