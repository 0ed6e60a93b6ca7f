/*
 * Starts a child process, polls it without blocking and ends it on request. running() is the one
 * place that collects the exit status, and stop() relies on it through waitUntil.
 */
#include "testkit/background.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "testkit/child.h"

namespace testkit {

Background::Background(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& outputPath) {
    auto pid = spawnChild(program, args, environmentWith(env), {.file = outputPath});
    if (pid)
        m_pid = *pid;
    else
        m_status = 127;  // as a shell reports a program it cannot run
}

Background::~Background() { stop(); }

bool Background::running() {
    if (m_pid <= 0) return false;
    int status = 0;
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    // A death by signal is given as a shell does: SIGTERM, 15, becomes 143.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once collected, the pid may be reused by the system, so it is dropped and never signalled
    // again.
    m_pid = -1;
    return false;
}

int Background::stop() {
    if (!running()) return m_status;
    ::kill(m_pid, SIGTERM);
    if (!waitUntil([this] { return !running(); }, std::chrono::seconds(5))) {
        ::kill(m_pid, SIGKILL);
        waitUntil([this] { return !running(); }, std::chrono::seconds(5));
    }
    return m_status;
}

bool waitUntil(const std::function<bool()>& what, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it is tried at least once even with a limit
    // of zero.
    while (!what()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace testkit
