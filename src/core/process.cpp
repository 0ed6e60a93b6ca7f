#include "core/process.h"

#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "base/files.h"

namespace core {

base::Result<pid_t> startDetached(const std::string& path, const std::vector<std::string>& args,
                                  const std::vector<std::string>& env) {
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // Nothing but the standard three is inherited: a copy of the app.lock
    // descriptor would keep the flock, and the new version would take itself
    // for a second instance.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &files, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return base::fail(base::sysError("fork/exec", path, rc));
    return pid;
}

base::Result<std::string> selfPath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return base::fail("cannot find executable path");
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace core
