/*
 * Reads /proc to tell which executable and which user stand behind a PID, and ends a process on
 * that evidence. Processes come and go during the reading, so a failed read means "unknown" and
 * leaves the process out. terminateIfStill repeats the exe lookup, because a PID from an earlier
 * listing may belong to another process by then.
 */
#include "install/processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/files.h"
#include "base/strings.h"

namespace install {
namespace {

constexpr std::string_view kDeleted = " (deleted)";

pid_t pidOf(const char* name) {
    char* end = nullptr;
    long pid = std::strtol(name, &end, 10);
    // The whole name must be a number: "self" stops at its first letter and gives 0, which the
    // caller skips.
    return end && *end == 0 && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// The real user from "Uid:\treal\teffective\t...", -1 when unreadable.
long realUid(pid_t pid) {
    auto status = base::readFile("/proc/" + std::to_string(pid) + "/status", 64 * 1024);
    if (!status) return -1;
    for (const auto& line : base::split(*status, "\n")) {
        if (!line.starts_with("Uid:")) continue;
        char* end = nullptr;
        long uid = std::strtol(line.c_str() + 4, &end, 10);
        // strtol skips the tab, so "Uid:\t1000\t1000" gives 1000. Comparing end tells a missing
        // number from root's 0.
        return end != line.c_str() + 4 ? uid : -1;
    }
    return -1;
}

}  // namespace

std::string exeOf(pid_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string target(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so a completely filled buffer counts as
    // unknown.
    if (n <= 0 || static_cast<size_t>(n) == target.size()) return "";
    target.resize(static_cast<size_t>(n));
    // The kernel adds this suffix once the file is unlinked or replaced. Without it a program
    // still running after an update matches its path.
    if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
}

std::vector<ProcessRecord> listProcesses() {
    std::vector<ProcessRecord> out;
    DIR* proc = ::opendir("/proc");
    if (!proc) return out;
    while (const dirent* entry = ::readdir(proc)) {
        pid_t pid = pidOf(entry->d_name);
        if (pid == 0) continue;
        long uid = realUid(pid);
        std::string exe = exeOf(pid);
        if (uid >= 0 && !exe.empty()) out.push_back({pid, static_cast<uid_t>(uid), exe});
    }
    ::closedir(proc);
    return out;
}

bool terminateIfStill(pid_t pid, const std::string& exe) {
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    // Once the pidfd is open, a process that ends leaves the PID's new owner
    // unreachable through it, so the check below holds for what is signalled.
    bool sent = exeOf(pid) == exe && ::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}

}  // namespace install
