// One batch of dropped or named files: each is checked, turned into a job
// for the drop target, printed under the print lock and recorded in the
// history; one file's failure never stops the others.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "drop/drop_result.h"

namespace drop {

inline constexpr long long kMaxDropBytes = 67'108'864;

// Called before each file with its index (from 0), the batch size and its own name.
using dropProgressFn = std::function<void(size_t index, size_t count, const std::string& name)>;

// mode is "window", "dock" or "cli".
dropResult printDroppedFile(const core::Config& cfg, const std::string& path, const std::string& mode);
std::vector<dropResult> printDropped(const core::Config& cfg, const std::vector<std::string>& paths,
                                     const std::string& mode, const dropProgressFn& progress = nullptr);

}  // namespace drop
