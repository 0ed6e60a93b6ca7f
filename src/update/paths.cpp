/*
 * Builds the paths under the data folder that hold the downloads, the pending record and the
 * failure table, shared by successive processes.
 */
#include "update/paths.h"

#include "base/files.h"
#include "core/data_dir.h"

namespace update {

std::string updateDir() { return core::dataFile("update"); }
std::string pendingPath() { return core::dataFile("update-pending.json"); }
std::string failedPath() { return core::dataFile("update-failed.json"); }
std::string downloadPath(const std::string& version) {
    return base::joinPath(updateDir(), "Tolvane-" + version + ".download");
}

}  // namespace update
