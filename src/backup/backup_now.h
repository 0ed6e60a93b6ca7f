// One look at the server's newest archive, and the loop that looks again.
#pragma once

#include <functional>

#include "base/clock.h"
#include "base/error.h"
#include "core/config.h"

namespace backup {

inline constexpr base::Duration kFirstLook = std::chrono::seconds(20);
inline constexpr base::Duration kSoftWait = std::chrono::minutes(10);
inline constexpr base::Duration kUnreachableWait = std::chrono::minutes(30);

struct Look {
    base::Duration wait;  // until the next look
    base::Error error;
};

// Asks for the newest archive and takes it when it is new. One at a time in
// the process, and across processes (the `backup` command beside the agent).
Look backupNow(const core::Config& cfg);

// How the loop runs in its host: a task, a wait that answers false when the
// host is going away, and whether the server offers "backup" now.
struct LoopHost {
    std::function<void(std::function<void()>)> spawn;
    std::function<bool(base::Duration)> sleep;
    std::function<bool()> offered;
};

// Starts the loop the first time it is called in the process; later calls
// do nothing. cfg and the host must outlive the loop.
void startBackupLoop(const core::Config& cfg, LoopHost host);
void backupLoop(const core::Config& cfg, const LoopHost& host);

}  // namespace backup
