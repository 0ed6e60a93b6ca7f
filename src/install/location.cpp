#include "install/location.h"

#include "base/files.h"
#include "core/process.h"

namespace install {

Bundle bundleOf(const std::string& executable) {
    std::string macos = base::dirName(executable);
    std::string contents = base::dirName(macos);
    if (base::baseName(macos) == "MacOS" && base::baseName(contents) == "Contents")
        return {base::dirName(contents), true};
    return {executable, false};
}

Bundle selfBundle() {
    auto exe = core::selfPath();
    if (!exe) return {};
    return bundleOf(*exe);
}

bool notInstalled(const std::string& path) {
    for (const char* mount : {"/media/", "/run/media/", "/mnt/"})
        if (path.starts_with(mount)) return true;
    return false;
}

}  // namespace install
