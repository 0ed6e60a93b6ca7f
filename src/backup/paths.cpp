#include "backup/paths.h"

#include <sys/stat.h>

#include <vector>

#include "base/files.h"
#include "core/data_dir.h"

namespace backup {

bool safeName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.ends_with(".part")) return false;
    return name.find_first_of("/\\:*?\"<>|") == std::string_view::npos;
}

bool safePartName(std::string_view name) {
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
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::string cleanPath(std::string_view path) {
    const bool rooted = path.starts_with('/');
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (!parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (!rooted) {
            parts.push_back(part);
        }
    }
    std::string out = rooted ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

}  // namespace backup
