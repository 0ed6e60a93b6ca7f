#include "install_location/old_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "testkit/sandbox.h"

namespace installtest {
namespace {

namespace fs = std::filesystem;

// A SIGTERM sent but not yet acted on still shows as pending.
bool termPending(pid_t pid) {
    std::string status = testkit::slurp("/proc/" + std::to_string(pid) + "/status");
    for (const char* key : {"\nSigPnd:", "\nShdPnd:"}) {
        auto at = status.find(key);
        if (at != std::string::npos &&
            std::stoull(status.substr(at + 8), nullptr, 16) & (1ull << (SIGTERM - 1)))
            return true;
    }
    return false;
}

}  // namespace

OldProcesses::~OldProcesses() {
    for (pid_t pid : m_children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

pid_t OldProcesses::start(const std::string& path, const std::string& argv0) {
    if (!fs::exists(path)) {
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file("/bin/sleep", path);
    }
    // The pipe closes at the exec: from then on /proc shows the copy.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) return -1;
    // Made before the fork: the child of a threaded process must not allocate.
    const std::string name = argv0.empty() ? path : argv0;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(path.c_str(), name.c_str(), "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    char byte;
    while (::read(started[0], &byte, 1) > 0) {
    }
    ::close(started[0]);
    m_children.push_back(pid);
    return pid;
}

int OldProcesses::endedBy(pid_t pid, bool wait) {
    int status = 0;
    if (::waitpid(pid, &status, wait ? 0 : WNOHANG) != pid) return termPending(pid) ? SIGTERM : 0;
    std::erase(m_children, pid);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace installtest
