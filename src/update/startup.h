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

}  // namespace update
