#include "testkit/child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "testkit/emulation.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

extern char** environ;

namespace testkit {

std::string agentPath() {
#ifdef TOLVANE_AGENT_PATH
    return TOLVANE_AGENT_PATH;
#else
    return "Tolvane";
#endif
}

std::string killAtRenameLibrary() { return TESTKIT_KILL_AT_RENAME_LIB; }

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        auto eq = kv.find('=');
        vars[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
    }
    // An agent started by a test leaves the login item and the processes of
    // other tests alone, unless the test says otherwise ("NAME" removes).
    vars["ZENTREL_NO_AUTOSTART"] = "1";
    vars["ZENTREL_NO_LEGACY"] = "1";
    // Nor does it list the printers of the machine's network: no system bus
    // (so no Avahi daemon) unless the test brings one of its own.
    vars["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=/nonexistent/tolvane-test-bus";
#ifdef TESTKIT_ROOT_QT_PLUGINS
    // qemu-user's statx does not look into the root QEMU_LD_PREFIX names, so
    // an emulated Qt takes its plugins folder there for missing.
    if (underEmulation() && vars.contains("QEMU_LD_PREFIX") && !vars.contains("QT_PLUGIN_PATH"))
        vars["QT_PLUGIN_PATH"] = vars["QEMU_LD_PREFIX"] + TESTKIT_ROOT_QT_PLUGINS;
#endif
    for (const auto& kv : env) {
        auto eq = kv.find('=');
        if (eq == std::string::npos)
            vars.erase(kv);
        else
            vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    std::vector<std::string> envList;
    for (const auto& [k, v] : vars) envList.push_back(k + "=" + v);
    return envList;
}

// posix_spawn rather than fork: the tests run threads (servers, printers),
// and a forked copy of a threaded process may block on a lock another thread
// held at the fork the moment it allocates, as a sanitizer's allocator does.
// Everything the child needs is made here, before it exists.
base::Result<pid_t> spawnChild(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& envList, const ChildOutput& output,
                               const std::string& cwd) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : envList) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&files, cwd.c_str());
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (!output.file.empty()) {
        posix_spawn_file_actions_addopen(&files, 1, output.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
    } else {
        posix_spawn_file_actions_adddup2(&files, output.outFd, 1);
        posix_spawn_file_actions_adddup2(&files, output.errFd, 2);
    }
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed) return base::fail("cannot start " + program + ": " + std::strerror(failed));
    return pid;
}

namespace {

int tasksNow() {
    std::error_code error;
    int n = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error))
        ++n;
    return n;
}

// Threads the process has before main: an emulator's own (qemu-user runs
// one beside the program's), none of them the program's.
const int kTasksAtStart = tasksNow();

}  // namespace

int threadCount() { return tasksNow() - kTasksAtStart + 1; }

std::string programOf(pid_t pid) {
    namespace fs = std::filesystem;
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    const fs::path exe = fs::read_symlink(proc / "exe", ec);
    if (ec) return "";
    if (!underEmulation() || !exe.filename().string().starts_with("qemu-")) return exe.string();
    // binfmt_misc starts the emulator with the program's path as its first argument.
    const std::string cmdline = slurp((proc / "cmdline").string());
    const size_t first = cmdline.find('\0');
    if (first == std::string::npos) return "";
    const std::string program = cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1);
    if (!program.starts_with('/')) return program;
    // With links resolved, as the kernel's link has it.
    const fs::path resolved = fs::weakly_canonical(program, ec);
    return ec ? program : resolved.string();
}

std::vector<pid_t> processesRunningFrom(const std::string& folder) {
    // Not "/proc": qemu-user reads an absolute path that exists in the root
    // QEMU_LD_PREFIX names from there, and that root has an empty /proc.
    const std::string proc = "/proc/self/..";
    std::vector<pid_t> pids;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(proc, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (programOf(pid).starts_with(folder + "/")) pids.push_back(pid);
    }
    return pids;
}

bool processEnded(const std::string& pidFile) {
    const std::string text = slurp(pidFile);
    if (text.empty()) return false;
    const pid_t pid = std::stoi(text);
    return ::kill(pid, 0) != 0 || has(slurp("/proc/" + std::to_string(pid) + "/stat"), " Z ");
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& cwd) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return {};
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return {};
    }
    auto pid = spawnChild(program, args, environmentWith(env),
                          {.outFd = outPipe[1], .errFd = errPipe[1], .file = ""}, cwd);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ChildResult r;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<size_t>(n));
            } else {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    if (!pid) {
        // As a shell reports a program it cannot run.
        r.status = 127;
        r.err += pid.error().text() + "\n";
        return r;
    }
    int status = 0;
    ::waitpid(*pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

}  // namespace testkit
