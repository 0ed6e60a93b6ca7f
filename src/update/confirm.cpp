/*
 * Ends a successful update from the new version's side. Once the pending record names the running
 * version, it is removed, then the leftover copies go, and an "ok" report is queued. The record
 * goes first because its absence is what the watching old version takes as confirmation.
 */
#include "update/confirm.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/files.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "update/paths.h"
#include "update/report.h"
#include "update/swap.h"

namespace update {

void cleanupAfterUpdate(const Pending& p) {
    std::string root = updateRoot(p.Cur);
    removeAll(base::joinPath(root, "new"));
    removeAll(base::joinPath(root, "bad"));
    removeAll(updateDir());
}

void confirmUpdate(const core::Config& cfg) {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    auto p = readPending();
    if (!p || p->To != core::kVersion) return;
    // A record that is already gone counts as removed; on another error the copies stay and
    // nothing is reported.
    if (::unlink(pendingPath().c_str()) != 0 && errno != ENOENT) {
        base::logf("обновление: не смог подтвердить версию: %v", base::sysError("remove", pendingPath()));
        return;
    }
    base::logf("обновление: %s → %s, на связи", p->From, p->To);
    cleanupAfterUpdate(*p);
    reportUpdateLater(cfg, p->From, p->To, "ok", "");
}

}  // namespace update
