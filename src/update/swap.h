// Putting a verified release in the place of the running bundle and handing
// over to it.
#pragma once

#include <string>

#include "base/error.h"
#include "core/config.h"
#include "install/location.h"
#include "release/manifest.h"
#include "update/check_update.h"
#include "update/pending.h"

namespace update {

// Returns only on failure: on success the process ends in the hand-off.
base::Error installUpdate(const core::Config& cfg, Download download, const release::Manifest& m);
// installUpdate for the given running bundle.
base::Error installInto(const core::Config& cfg, const install::Bundle& self, Download download,
                        const release::Manifest& m);
base::Result<Pending> swapIn(const std::string& archivePath, const release::Manifest& m);
// swapIn for the given running bundle.
base::Result<Pending> swapInto(const install::Bundle& self, const std::string& archivePath,
                               const release::Manifest& m);
// Puts from at to and to at backup inside one folder tree, undone on failure.
base::Error replaceFile(const std::string& from, const std::string& to, const std::string& backup);
// For a start of the new version: an exchange of bundles that a kill
// stopped before the old one went to Prev is completed.
void finishSwap(const Pending& p);
// For a start of the old version whose bundle never went to Prev: the record
// and the unpacked new bundle go, so the next check installs anew.
void dropUnswapped(const Pending& p);
// The folder beside the bundle that holds "new", "previous" and "bad".
std::string updateRoot(const std::string& bundle);
// Removes a path with everything in it, never following links.
void removeAll(const std::string& path);

}  // namespace update
