// Finding which program holds a device node, and the installed access rule.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "doctor/usb_check.h"

namespace doctor {
namespace {

namespace fs = std::filesystem;

bool holds(const fs::path& process, const std::string& node) {
    // A descriptor folder that can't be opened, as with another user's process, yields an empty
    // loop and so counts as not holding the node.
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(process / "fd", ec)) {
        std::error_code linkError;
        std::string target = fs::read_symlink(fd.path(), linkError).string();
        // Comparing the end lets a link match when the node sits under another root, such as
        // /tmp/bed/dev/bus/usb/001/002.
        if (!linkError && target.ends_with(node)) return true;
    }
    return false;
}

std::string processName(const fs::path& process) {
    std::ifstream in(process / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

std::optional<Holder> nodeHolder(const std::string& node, const std::string& procRoot) {
    // Every link ends with an empty string, so without this the first readable process would be
    // named.
    if (node.empty()) return std::nullopt;
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(procRoot, ec)) {
        const std::string pid = entry.path().filename().string();
        // Only process folders start with a digit, which also keeps stoi from throwing on names
        // such as "self".
        if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0])) || pid == self) continue;
        if (holds(entry.path(), node)) return Holder{std::stoi(pid), processName(entry.path())};
    }
    return std::nullopt;
}

std::string installedRule() {
    // The first folder that has the rule wins, local configuration before packaged files.
    for (const char* folder : {"/etc/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/"}) {
        std::string path = std::string(folder) + "60-tolvane-usb-printers.rules";
        std::error_code ec;
        if (fs::exists(path, ec)) return path;
    }
    return "";
}

}  // namespace doctor
