// The single-instance lock: an advisory whole-file lock on "app.lock".
#pragma once

namespace core {

// True when this process holds the lock now (or the lock file cannot be
// opened at all: a broken data folder must not keep the agent from starting).
bool acquireInstance();
// Closes the lock file so a successor can take it.
void releaseInstance();

}  // namespace core
