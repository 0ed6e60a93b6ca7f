// The backup copies as the app record shows and changes them.
#pragma once

#include <string>

#include "app/app.h"
#include "base/json.h"

namespace app {

// The "backup" member of the state document, from the state snapshot.
// Caller holds a.mu; takes no lock of the record.
base::OrderedJson backupUI(const App& a);
// The window's folder change: probes and saves the folder under the app
// lock, then fetches a fresh copy into it outside the lock.
void chooseBackupDir(App& a, const std::string& path);
// The backup loop in the record's tasks, while "backup" is offered.
void startBackups(App& a);

}  // namespace app
