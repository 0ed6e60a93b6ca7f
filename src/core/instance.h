// The single-instance lock: an advisory whole-file lock on "app.lock" in the
// data folder, or, when that file cannot be opened, on "app.lock" in a
// runtime folder of ours ($XDG_RUNTIME_DIR/tolvane, else /tmp/tolvane-<uid>).
#pragma once

#include <string>

namespace core {

struct InstanceLock {
    enum State { Ours, HeldElsewhere, Unavailable };
    State state = Unavailable;
    // Unavailable: each lock file tried and why it could not be used.
    std::string problem;
};

// Takes the lock, or confirms that this process holds it.
InstanceLock takeInstance();
// True when this process holds the lock now, or when no lock file can be
// used at all (for callers to whom a broken folder must not matter).
bool acquireInstance();
// Closes the lock file so a successor can take it.
void releaseInstance();
// The folder of the second lock file (not created here).
std::string runtimeLockDir();

}  // namespace core
