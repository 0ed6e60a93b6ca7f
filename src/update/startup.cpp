/*
 * Settles the update record that a bundle swap leaves on disk. At a start, startupUpdate compares
 * the running version with the record's To: another version keeps or drops the record, while To
 * itself completes the swap, counts the start and, if no older process watches it, waits in the
 * background for confirmation. selfRollback, run by the new version, and rollBackUnstarted, run by
 * the old one, both restore the previous bundle before they mark To as failed and report it.
 */
#include "update/startup.h"

#include <stdlib.h>

#include <cstdlib>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/spawn.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/process.h"
#include "update/app_calls.h"
#include "update/failed.h"
#include "update/handoff.h"
#include "update/report.h"
#include "update/swap.h"

namespace update {
namespace {

// Compared after Tries is raised: an unwatched start that brings it to 1, 2 or 3 still waits, one
// that brings it to 4 rolls back at once.
constexpr int kMaxUnwatchedStarts = 3;

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(base::now().time_since_epoch()).count();
}

void watchSelf(const core::Config& cfg) {
    base::spawn([&cfg] {
        base::sleepFor(std::chrono::minutes(kOnlineMinutes));
        // Read again after the wait, because a confirmation in the meantime removes the record and
        // there is then nothing to roll back.
        auto p = readPending();
        if (p && p->To == core::kVersion)
            selfRollback(cfg, *p, base::errorf("новая версия не вышла на связь за %d мин", kOnlineMinutes));
    });
}

}  // namespace

void selfRollback(const core::Config& cfg, Pending p, const base::Error& cause) {
    base::logf("обновление: возвращаю %s: %v", p.From, cause);
    appCalls().pauseWork();
    if (auto err = restore(p)) {
        base::logf("обновление: прежняя копия не вернулась: %v — остаюсь на %s", err, core::kVersion);
        // Without the record the next start does not repeat the rollback. To is not marked failed
        // on this path and goes on running.
        removePending();
        appCalls().resumeWork();
        return;
    }
    removePending();
    markFailed(p.To);
    reportUpdate(cfg, p.From, p.To, "rolled_back", cause.text());
    // A process started here would end with the service's: systemd starts the old one.
    if (core::serviceMode()) restartByService();
    releaseInstanceForSuccessor();
    if (auto pid = core::startDetached(p.Exe, {}, currentEnvironment()); !pid)
        base::logf("обновление: прежняя версия не запустилась: %v", pid.error());
    endProcess();
}

void rollBackUnstarted(const core::Config& cfg, const std::string& ended) {
    auto p = readPending();
    // Tries counts the new version's own starts: one that got that far keeps its limit.
    if (!p || p->From != core::kVersion || p->To == core::kVersion || p->Tries > 0) return;
    if (!base::pathExists(p->Prev)) return;
    const auto cause = base::errorf("новая версия закрылась, не выйдя на связь: %s", ended);
    base::logf("обновление: возвращаю %s: %v", p->From, cause);
    // Unlike in selfRollback, a failed restore leaves the record in place.
    if (auto err = restore(*p)) {
        base::logf("обновление: прежняя копия не вернулась: %v", err);
        return;
    }
    removePending();
    markFailed(p->To);
    reportUpdate(cfg, p->From, p->To, "rolled_back", cause.text());
}

void startupUpdate(const core::Config& cfg) {
    auto p = readPending();
    if (!p) return;
    // If the swap did begin, the record is kept for an hour after At: at an age of 3600 seconds it
    // stays, at 3601 it goes.
    if (p->To != core::kVersion) {
        // The old bundle never went aside (or came back): nothing to watch.
        if (p->From == core::kVersion && !base::pathExists(p->Prev))
            dropUnswapped(*p);
        else if (unixNow() - p->At > 3600)
            removePending();
        return;
    }
    // Comes before any rollback below, which needs the old bundle at Prev.
    finishSwap(*p);
    // Counted and written before the wait, so a start that crashes early still uses up one try.
    p->Tries += 1;
    (void)writePending(*p);
    if (const char* watched = std::getenv("TOLVANE_WATCHDOG"); watched && std::string_view(watched) == "1") {
        ::unsetenv("TOLVANE_WATCHDOG");
        return;
    }
    if (p->Tries > kMaxUnwatchedStarts) {
        selfRollback(cfg, *p, base::Error("новая версия трижды запускалась и не вышла на связь"));
        return;
    }
    watchSelf(cfg);
}

}  // namespace update
