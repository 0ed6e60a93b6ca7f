/*
 * Joins the backup module to the app record: it renders the backup block of the state document,
 * changes the folder from the window and runs the backup loop in the record's tasks. A folder
 * change saves the folder first and then fetches a copy, pushing a status line at each stage.
 */
#include "app/backup_side.h"

#include "app/server_features.h"
#include "backup/backup_now.h"
#include "backup/folder.h"
#include "backup/paths.h"
#include "backup/state.h"
#include "backup/view.h"
#include "base/log.h"

namespace app {

base::OrderedJson backupUI(const App& a) {
    auto snapshot = backup::backupSnapshot();
    if (!a.paired || !featureOn("backup") || !snapshot->Enabled) {
        base::OrderedJson off = base::OrderedJson::object();
        off["on"] = false;
        return off;
    }
    return backup::backupView(*snapshot, backup::backupFolder(*a.cfg), a.busyDir);
}

void chooseBackupDir(App& a, const std::string& path) {
    if (path.empty()) return;
    base::Error err;
    {
        std::lock_guard lock(a.mu);
        err = backup::setBackupDir(*a.cfg, path);
    }
    base::logf("папка копий %s: %v", path, err);
    if (err) {
        // set takes mu itself, so it is called after the lock above has ended.
        a.set([&err](App& r) { r.setMsg("Эта папка не подходит: " + err.text(), true); });
        return;
    }
    a.set([](App& r) {
        r.busyDir = true;
        r.setMsg("Кладу свежую копию в новую папку…");
    });
    backup::Look look = backup::backupNow(*a.cfg);
    a.set([&look](App& r) {
        r.busyDir = false;
        // A failed fetch leaves the new folder in place; only the line reports it.
        if (look.error) return r.setMsg("Копия в новую папку пока не легла: " + look.error.text(), true);
        r.setMsg("");
    });
}

void startBackups(App& a) {
    backup::startBackupLoop(*a.cfg,
                            {
                                .spawn = [&a](std::function<void()> task) { a.tasks.spawn(std::move(task)); },
                                .sleep = [&a](base::Duration d) { return a.tasks.sleep(d); },
                                .offered = [] { return featureOn("backup"); },
                            });
}

}  // namespace app
