// The proof of life of a newly installed version: the first good exchange
// with the server removes the pending record, which the old version watches.
#pragma once

#include "core/config.h"
#include "update/pending.h"

namespace update {

// Only the first call in a process does anything; safe from any task.
void confirmUpdate(const core::Config& cfg);
// Removes the unpacked, failed and downloaded copies; "previous" stays.
void cleanupAfterUpdate(const Pending& p);

}  // namespace update
