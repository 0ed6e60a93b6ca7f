// The print lock and the work pause. Server jobs and drops print one at a
// time under the print lock; an update installation raises the pause and
// takes the same lock while it replaces the program.
#pragma once

#include <mutex>

namespace printers {

std::mutex& printLock();
// While set, the job loop starts no new poll cycle.
bool workPaused();
// Sets the pause flag, then waits for the job or drop in progress and keeps
// the print lock until resumeWork.
void pauseWork();
// Releases the print lock, then clears the pause flag.
void resumeWork();

}  // namespace printers
