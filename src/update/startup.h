// The update step of every desktop start: count the starts of a new version,
// watch it when no old version does, drop stale records.
#pragma once

#include "base/error.h"
#include "core/config.h"
#include "update/pending.h"

namespace update {

void startupUpdate(const core::Config& cfg);
// Run by the new version: puts the old bundle back and starts it; ends the
// process unless the restore fails.
void selfRollback(const core::Config& cfg, Pending p, const base::Error& cause);
// Run by the old version after the service's run ended in failure: a new
// version that failed before its start step cannot watch itself, so its
// bundle goes back here, and systemd's restart starts the old one. ended
// says how the run ended ("exit status 3").
void rollBackUnstarted(const core::Config& cfg, const std::string& ended);

}  // namespace update
