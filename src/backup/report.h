// Telling the server that a copy was taken, or that taking it failed.
#pragma once

#include <string>

#include "core/config.h"

namespace backup {

// Up to three POSTs of "/agent/backup/taken", waiting 10, 20 and 30 s after
// the failed ones; the answer is not used.
void backupTaken(const core::Config& cfg, const std::string& name, bool ok, const std::string& error);
// The same in a task of its own. cfg must outlive the task; a command waits
// for its reports (waitForReports) before it exits.
void backupTakenLater(const core::Config& cfg, std::string name, bool ok, std::string error);
// Returns once every report started by backupTakenLater has ended.
void waitForReports();

}  // namespace backup
