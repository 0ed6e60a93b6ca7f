// The update check: ask the server, accept the offer, download and verify it,
// hand it to the installer.
#pragma once

#include <string>

#include "base/error.h"
#include "core/config.h"
#include "download/download_lock.h"
#include "release/manifest.h"

namespace update {

// A verified archive, locked against other writers until it goes away.
struct Download {
    std::string path;
    download::DownloadLock lock;
};

// What the `update` command says where the system's package manager
// brings new versions; the update loop logs kPackagedLog once instead of checking.
inline constexpr const char* kPackagedUpdates =
    "Tolvane поставлен пакетом: новые версии приходят через обновление системы, здесь ничего не меняется";
inline constexpr const char* kPackagedLog =
    "обновление: программа поставлена пакетом, новые версии приходят через обновление системы, сама она "
    "ничего "
    "не меняет";

// manual: the `update` command (downloads and verifies only, ignores the
// failed table, prints its outcome on standard output).
base::Error checkUpdate(const core::Config& cfg, bool manual);
base::Result<Download> downloadUpdate(const core::Config& cfg, const release::Manifest& m);

// Starts updateLoop in a task the first time; later calls do nothing.
void startUpdateLoop(const core::Config& cfg);
[[noreturn]] void updateLoop(const core::Config& cfg);

}  // namespace update
