// The window's backup block, from the snapshot of the state.
#pragma once

#include <string>

#include "backup/state.h"
#include "base/json.h"

namespace backup {

// {"on": true, "dir", "status", "busy"}; the caller decides when the block is off.
base::OrderedJson backupView(const backupState& s, const std::string& folder, bool busy);
// A folder inside the home folder as "~/" and the rest of its path.
std::string homeShort(const std::string& folder);
// "07.03 в 03:15" in local time; "" for 0.
std::string shownWhen(int64_t unixSeconds);

}  // namespace backup
