// Outcome reports to the server, with a few attempts.
#pragma once

#include <string>

#include "core/config.h"

namespace update {

// Up to three attempts, waiting 5, 10 and 15 s after the failed ones; the
// answer is not used and failures are not logged.
void reportUpdate(const core::Config& cfg, const std::string& from, const std::string& to,
                  const std::string& status, const std::string& error);
// The same in a task of its own; the configuration outlives every task.
void reportUpdateLater(const core::Config& cfg, std::string from, std::string to, std::string status,
                       std::string error);
// Returns once every report started by reportUpdateLater has ended, its
// retries included; the process waits for them before it exits.
void waitForReports();

}  // namespace update
