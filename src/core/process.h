// Process helpers for the update hand-off and rollback.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace core {

// Starts path as the leader of a new session (no controlling terminal) with
// exactly env as its environment, without waiting for it.
base::Result<pid_t> startDetached(const std::string& path, const std::vector<std::string>& args,
                                  const std::vector<std::string>& env);

// The running executable's absolute path, symbolic links resolved.
base::Result<std::string> selfPath();

}  // namespace core
