/*
 * Judges from a path's spelling what kind of place the program runs from. bundleOf turns an
 * executable path into a Bundle, and the other checks take that Bundle or its path; packaged also
 * asks whether a file exists.
 */
#include "install/location.h"

#include "base/files.h"
#include "core/process.h"
#include "install/places.h"

namespace install {

Bundle bundleOf(const std::string& executable) {
    std::string macos = base::dirName(executable);
    std::string contents = base::dirName(macos);
    // Only the two folder names above the executable count; a ".app" ending is not asked for.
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
    for (const char* mount : {"/media/", "/run/media/", "/mnt/", "/Volumes/"})
        if (path.starts_with(mount)) return true;
    return path.find("/AppTranslocation/") != std::string::npos;
}

bool inTrash(const std::string& path) {
    if (path.find("/.Trash/") != std::string::npos || path.find("/.Trash-") != std::string::npos) return true;
    const std::string home = homeTrash();
    // The added "/" keeps "Trashcan" from matching "Trash". With an empty home the prefix would be
    // "/", which fits every absolute path.
    return !home.empty() && path.starts_with(home + "/");
}

bool packaged(const Bundle& self) {
    return self.inBundle && base::pathExists(base::joinPath(self.path, kPackageMark));
}

std::string locationNote(const Bundle& self) {
    if (!self.inBundle || !notInstalled(self.path)) return "";
    return "Перетащите Tolvane в «~/Applications» и откройте оттуда: отсюда он не сможет запускаться сам и "
           "обновляться.";
}

}  // namespace install
