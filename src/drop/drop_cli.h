// `Tolvane FILE...`: the named files printed as one batch from the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"

namespace drop {

// The text and a line break on standard output, or on standard error for an error.
void dropBox(std::string_view text, bool isError);
// 0 when every file printed, else 1.
int dropCLI(core::Config& cfg, const std::vector<std::string>& paths);

}  // namespace drop
