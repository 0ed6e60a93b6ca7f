// Taking one archive into the folder, and keeping only the newest few.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backup/state.h"
#include "base/error.h"
#include "base/json.h"

namespace backup {

// The server's answer to "/agent/backup".
struct backupInfo {
    bool Enabled = false;
    std::optional<bool> Ready;  // absent or null: ready
    std::string Name;
    int64_t Size = 0;
    std::string SHA256;  // empty: not verified
    std::string URL;
    int Keep = 0;
    int CheckEvery = 0;  // seconds
};
bool decode(const base::Json& v, backupInfo& out);

// Marks the errors that waiting will not cure (recognised with err.is):
// the folder, the digest, the final rename. The marked error keeps its own
// text and cause.
extern const base::Error kHardError;
base::Error hardError(base::Error cause);

// Fetches info.URL into folder/name through a ".part" file named in the state
// and moves it to its final name; the caller saves the state afterwards.
base::Error takeArchive(backupState& state, const std::string& folder, const std::string& name,
                        const backupInfo& info);

// Deletes the oldest kept archives past keep (below 1: 7). Only regular
// files with an archive's name are deleted; anything else stays where it is.
void prune(backupState& state, int keep);

}  // namespace backup
