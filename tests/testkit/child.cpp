#include "testkit/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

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

void execInChild(const std::string& program, const std::vector<std::string>& args,
                 std::vector<std::string>& envList, int outFd, int errFd) {
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    int devnull = ::open("/dev/null", O_RDONLY);
    ::dup2(devnull, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envList) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& cwd) {
    std::vector<std::string> envList = environmentWith(env);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        execInChild(program, args, envList, outPipe[1], errPipe[1]);
    }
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
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

}  // namespace testkit
