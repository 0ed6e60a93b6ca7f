// "flip.json": which printers print upside down, the offline copy of the
// server's rotation settings that the `test` command reads.
#pragma once

#include <map>
#include <string>

namespace app {

using FlipTable = std::map<std::string, bool>;

std::string flipsPath();
// Writes the table as compact JSON with sorted keys, unless the file holds
// exactly those bytes already. Errors are ignored: a failed write leaves the
// previous file in place. Safe from several tasks at once.
void saveFlips(const FlipTable& flips);
// Empty when the file is missing or unreadable.
FlipTable loadFlips();

}  // namespace app
