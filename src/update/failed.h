// Versions whose installation failed, so the loop skips them for a day.
#pragma once

#include <string>

namespace update {

bool recentlyFailed(const std::string& version);
// Errors are ignored: at worst the version is tried again sooner.
void markFailed(const std::string& version);

}  // namespace update
