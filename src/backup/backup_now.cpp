/*
 * Asks the server for its newest archive, fetches it when the folder lacks it, and looks again
 * after the wait that each look answers. backupNow checks the offer first; taken or failed then
 * saves the outcome in the state and hands the report on.
 */
#include "backup/backup_now.h"

#include <atomic>

#include "backup/lock.h"
#include "backup/paths.h"
#include "backup/report.h"
#include "backup/state.h"
#include "backup/take.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/server.h"

namespace backup {
namespace {

// Under 300 s, zero and negative values included, the interval becomes an hour: 120 gives 1 h, 600
// gives 10 min.
base::Duration normalWait(const backupInfo& info) {
    if (info.CheckEvery < 300) return std::chrono::hours(1);
    return std::chrono::seconds(info.CheckEvery);
}

// Only the web: an answer must not make the client copy a local file.
bool webURL(const std::string& url) {
    std::string lower = base::asciiLower(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

Look taken(const core::Config& cfg, backupState& state, const backupInfo& info, const std::string& folder,
           base::Duration wait) {
    prune(state, info.Keep);
    state.Name = info.Name;
    state.Fails = 0;
    state.FailName.clear();
    state.Error.clear();
    state.When = base::unixSeconds(base::now());
    save(state);
    base::logf("копия: %s, %d байт → %s", info.Name, info.Size, folder);
    backupTakenLater(cfg, info.Name, true, "");
    return {wait, {}};
}

// Counts failures per archive name, so a new name starts at 1. A soft failure is reported from the
// third on and tried again after 10 minutes; a hard one is reported at once and waits the usual
// interval.
Look failed(const core::Config& cfg, backupState& state, const backupInfo& info, base::Error err,
            base::Duration wait) {
    if (state.FailName != info.Name) {
        state.Fails = 0;
        state.FailName = info.Name;
    }
    ++state.Fails;
    state.Error = err.text();
    state.When = base::unixSeconds(base::now());
    save(state);
    const bool hard = err.is(kHardError);
    if (state.Fails >= 3 || hard) backupTakenLater(cfg, info.Name, false, err.text());
    return {hard ? wait : kSoftWait, err};
}

}  // namespace

Look backupNow(const core::Config& cfg) {
    auto lock = BackupLock::take();
    if (!lock) return {kSoftWait, lock.error()};
    backupInfo info;
    auto answer = core::call(cfg, "/agent/backup", base::OrderedJson::object(), info);
    if (answer.error) return {kUnreachableWait, answer.error};

    backupState state = loadBackupState();
    // Saved before the checks below, so switching the backup off is recorded too.
    if (info.Enabled != state.Enabled) {
        state.Enabled = info.Enabled;
        save(state);
    }
    const base::Duration wait = normalWait(info);
    if (!info.Enabled || info.Ready == false || info.Name.empty()) return {wait, {}};
    if (!safeName(info.Name) || !webURL(info.URL) || info.Size <= 0)
        return {wait, base::errorf("сервер прислал архив без имени, адреса или размера: %q", info.Name)};

    const std::string folder = backupFolder(cfg);
    // The name alone does not prove the copy is there: after a change of folder, or with a file of
    // another size, the archive is fetched again.
    if (info.Name == state.Name && fileSize(base::joinPath(folder, info.Name)) == info.Size)
        return {wait, {}};
    if (base::Error err = takeArchive(state, folder, info.Name, info))
        return failed(cfg, state, info, err, wait);
    return taken(cfg, state, info, folder, wait);
}

void startBackupLoop(const core::Config& cfg, LoopHost host) {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    auto shared = std::make_shared<LoopHost>(std::move(host));
    // The task shares ownership of the host, which so lives as long as the loop; cfg is only
    // referenced.
    shared->spawn([&cfg, shared] { backupLoop(cfg, *shared); });
}

void backupLoop(const core::Config& cfg, const LoopHost& host) {
    base::Duration wait = kFirstLook;
    while (host.sleep(wait)) {
        wait = kSoftWait;
        if (!host.offered()) continue;
        Look look = backupNow(cfg);
        if (look.error) base::logf("копия: %v", look.error);
        // A zero wait would spin, so the soft wait set above stays.
        if (look.wait > base::Duration::zero()) wait = look.wait;
    }
}

}  // namespace backup
