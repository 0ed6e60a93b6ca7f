// The agent's record of its backup copies, kept in "backup.json", and the
// in-memory snapshot of it that the window reads without the backup lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace backup {

struct backupState {
    // Full paths, oldest first; null until the list was first filled.
    std::optional<std::vector<std::string>> Files;
    std::string Part;  // the download in progress: the target path + ".part"
    std::string Name;  // the last archive taken
    int Fails = 0;     // consecutive failures of FailName
    std::string FailName;
    int64_t When = 0;  // Unix seconds of the last success or failure
    std::string Error;
    bool Enabled = false;
    bool operator==(const backupState&) const = default;
};

bool decode(const base::Json& v, backupState& out);
// Keys in the file's order; the empty fields but "files" and "enabled" left out.
base::OrderedJson toJson(const backupState& s);

std::string backupStatePath();
// The zero state when the file is missing, unreadable or broken.
backupState loadBackupState();
// Writes the file (a failure is logged, the work goes on), keeps the record as
// the snapshot and calls the app's stateChanged.
void save(const backupState& s);
// The last saved record, read from the file the first time.
std::shared_ptr<const backupState> backupSnapshot();

}  // namespace backup
