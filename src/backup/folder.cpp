#include "backup/folder.h"

#include <unistd.h>

#include "backup/paths.h"
#include "base/clean_path.h"
#include "base/files.h"
#include "base/format.h"

namespace backup {

base::Error setBackupDir(core::Config& cfg, const std::string& path) {
    std::string dir = base::cleanPath(path);
    if (path.empty() || !dir.starts_with('/')) return base::Error("нужен полный путь к папке");
    if (base::Error e = base::mkdirAll(dir, 0755)) return e;
    const std::string probe = base::joinPath(dir, ".tolvane-probe");
    // No start knows a folder that was being chosen when the agent died, so
    // its leftover probe goes when the folder is chosen again.
    base::removeStaleTemps(dir, ".tolvane-probe.");
    if (base::Error e = base::writeFileAtomic(probe, "ok", 0600))
        return base::errorf("в папку %s не записать: %w", dir, e);
    ::unlink(probe.c_str());
    cfg.setBackupDir(dir);
    return cfg.save();
}

}  // namespace backup
