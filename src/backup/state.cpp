/*
 * Turns the backup record into JSON and back through a single key table, and keeps it both in a
 * file and as an immutable in-memory snapshot. save writes the file first, then swaps in a new
 * snapshot and announces the change; backupSnapshot reads the file only while no snapshot exists.
 */
#include "backup/state.h"

#include <mutex>

#include "backup/app_calls.h"
#include "base/files.h"
#include "base/json_keys.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace backup {
namespace {

// Replaced whole; the lock covers only the pointer swap, so push never
// waits behind a save. (libstdc++ 12's atomic<shared_ptr> locks in a way the
// thread sanitizer cannot follow.)
struct Snapshot {
    std::mutex mu;
    std::shared_ptr<const backupState> state;
};

Snapshot& snapshot() {
    static Snapshot s;
    return s;
}

}  // namespace

AppCalls& appCalls() {
    static AppCalls calls;
    return calls;
}

constexpr auto omitEmpty = base::JsonWrite::OmitEmpty;
// The order here is the order in the file. "files" and "enabled" carry no omitEmpty, so they are
// written even when null or false.
constexpr auto kStateKeys = base::jsonKeys(
    base::jsonKey("files", &backupState::Files), base::jsonKey("part", &backupState::Part, omitEmpty),
    base::jsonKey("name", &backupState::Name, omitEmpty),
    base::jsonKey("fails", &backupState::Fails, omitEmpty),
    base::jsonKey("fail_name", &backupState::FailName, omitEmpty),
    base::jsonKey("when", &backupState::When, omitEmpty),
    base::jsonKey("error", &backupState::Error, omitEmpty), base::jsonKey("enabled", &backupState::Enabled));

bool decode(const base::Json& v, backupState& out) { return base::decodeKeys(v, out, kStateKeys); }

base::OrderedJson toJson(const backupState& s) { return base::encodeKeys(s, kStateKeys); }

std::string backupStatePath() { return core::dataFile("backup.json"); }

backupState loadBackupState() {
    backupState s;
    auto text = core::readOwnFile(backupStatePath());
    if (!text) return s;
    auto parsed = base::parseJson(*text);
    // Returns a fresh zero record instead of s, so nothing a failed decode may have filled in gets
    // out.
    if (!parsed || !decode(*parsed, s)) return backupState{};
    return s;
}

void save(const backupState& s) {
    base::Error err = base::mkdirAll(core::appDir(), 0700);
    if (err.ok()) err = base::writeFileAtomic(backupStatePath(), base::writeJsonIndented(toJson(s)), 0600);
    if (err) base::logf("копия: состояние не записано: %v", err);
    // Published even when the write failed, so readers still see the current record.
    auto fresh = std::make_shared<const backupState>(s);
    {
        std::lock_guard lock(snapshot().mu);
        snapshot().state = std::move(fresh);
    }
    // Called after the lock is released: a handler that asks for backupSnapshot would otherwise
    // block on the same mutex.
    appCalls().stateChanged();
}

std::shared_ptr<const backupState> backupSnapshot() {
    {
        std::lock_guard lock(snapshot().mu);
        if (snapshot().state) return snapshot().state;
    }
    // Loaded without the lock, so two first readers may both read the file; the one that stores
    // first wins and both return its record.
    auto loaded = std::make_shared<const backupState>(loadBackupState());
    std::lock_guard lock(snapshot().mu);
    // A save that came in meanwhile is newer than the file we read.
    if (!snapshot().state) snapshot().state = std::move(loaded);
    return snapshot().state;
}

}  // namespace backup
