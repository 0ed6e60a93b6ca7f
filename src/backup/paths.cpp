/*
 * Decides which names may become files in the backup folder, which folder is in force, and how
 * large a file is. The check for partials strips the suffix and relies on the check for full
 * names.
 */
#include "backup/paths.h"

#include <sys/stat.h>

#include "base/files.h"
#include "core/data_dir.h"

namespace backup {

namespace {

// C0 controls, DEL, and C1 controls as UTF-8 writes them (0xC2 0x80-0x9F).
bool hasControl(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20,
        // refusing Cyrillic names.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80)
            return true;
    }
    return false;
}

}  // namespace

bool safeName(std::string_view name) {
    // The leading dot rules out "." and ".." too, and ".part" is kept for partials.
    if (name.empty() || name.front() == '.' || name.ends_with(".part") || hasControl(name)) return false;
    return name.find_first_of("/\\:*?\"<>|") == std::string_view::npos;
}

bool safePartName(std::string_view name) {
    // "b.zip.part" is judged as "b.zip"; a bare ".part" leaves an empty name and is refused.
    return name.ends_with(".part") && safeName(name.substr(0, name.size() - 5));
}

std::string defaultBackupDir() {
    std::string home = core::homeDir();
    return base::joinPath(home.empty() ? "." : home, "Vaultmere Norvessa");
}

std::string backupFolder(const core::Config& cfg) {
    std::string dir = cfg.backupDir();
    return dir.empty() ? defaultBackupDir() : dir;
}

int64_t fileSize(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symlink gives -1, like a missing file or a directory.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

}  // namespace backup
