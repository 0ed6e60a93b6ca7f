// Copies of the last printed and the last failed dropped file, kept for the
// print diagnostics in the data folder's "drop-last" folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"

namespace drop {

inline constexpr size_t kMaxLastDropBytes = 5'242'880;

std::string dropLastDir();

// Keeps the bytes as printed.data or failed.data and then its description;
// a larger file leaves the older copy in place. Failures are only logged.
// fd, when not -1, is a file holding the same bytes, copied from it instead.
void saveLastDrop(std::string_view name, std::string_view bytes, const base::Error& err, int fd = -1);

struct lastDropCopy {
    base::Json description;  // with "kind": "failed" or "printed"
    std::string bytes;
};
// The failed copy when both its files read, else the printed one.
std::optional<lastDropCopy> lastDrop();

}  // namespace drop
