// Where the update steps of consecutive processes meet in the data folder.
#pragma once

#include <string>

namespace update {

std::string updateDir();    // downloads, "Tolvane-" + version + ".download"
std::string pendingPath();  // the installed version not yet proven
std::string failedPath();   // version -> Unix time of its last failure
std::string downloadPath(const std::string& version);

}  // namespace update
