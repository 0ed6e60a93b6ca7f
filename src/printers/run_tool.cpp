#include "printers/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/format.h"
#include "base/strings.h"
#include "printers/fd_wait.h"

extern char** environ;

namespace printers {
namespace {

struct Pipe {
    int read = -1, write = -1;
    ~Pipe() { closeBoth(); }
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeBoth() {
        closeEnd(read);
        closeEnd(write);
    }
    static void closeEnd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// This process's environment with the C locale forced: glibc's getenv takes
// the first entry of a name, so the old ones are left out, not overridden.
std::vector<std::string> toolEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view kv = *e;
        if (kv.starts_with("LANG=") || kv.starts_with("LC_ALL=")) continue;
        env.emplace_back(kv);
    }
    env.emplace_back("LANG=C");
    env.emplace_back("LC_ALL=C");
    return env;
}

// Writing to a tool that has exited must give EPIPE here, not end the agent;
// the signal is held back in this thread while the tool runs.
class SigpipeHold {
public:
    SigpipeHold() {
        sigset_t pipeOnly;
        sigemptyset(&pipeOnly);
        sigaddset(&pipeOnly, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly, &m_old);
    }
    ~SigpipeHold() {
        if (!sigismember(&m_old, SIGPIPE)) {
            sigset_t pipeOnly;
            sigemptyset(&pipeOnly);
            sigaddset(&pipeOnly, SIGPIPE);
            timespec zero{};
            while (sigtimedwait(&pipeOnly, nullptr, &zero) > 0) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old;
};

// The process groups of the tools running now. A tool the agent gave up on
// or left running when it ends must not stay behind on its own, so they are
// ended at exit and on the signals that end the agent. The slots are read
// from a signal handler: atomics and kill() only.
class RunningTools {
public:
    static RunningTools& get() {
        static RunningTools* tools = new RunningTools;  // outlives exit handlers
        return *tools;
    }
    // The slot taken, or -1 when all are taken (that tool then goes unwatched).
    int add(pid_t group) {
        for (size_t i = 0; i < m_groups.size(); ++i) {
            pid_t free = 0;
            if (m_groups[i].compare_exchange_strong(free, group)) return static_cast<int>(i);
        }
        return -1;
    }
    void remove(int slot) {
        if (slot >= 0) m_groups[static_cast<size_t>(slot)].store(0);
    }
    void endAll() {
        for (auto& group : m_groups)
            if (const pid_t g = group.load(); g > 0) ::kill(-g, SIGKILL);
    }
    [[noreturn]] void endAllAndDie(int sig) {
        endAll();
        // The handler was reset on entry; the signal ends the process as it
        // would have. Inside the handler it is blocked, and a raise alone
        // would leave it pending until the _exit below: a service manager
        // would see exit status 143 where a stop by SIGTERM is expected.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(sig);
        ::_exit(128 + sig);
    }

    // A tool between its start and its slot cannot be ended yet: a signal
    // that comes meanwhile is carried out once the tools starting have theirs.
    void starting() { ++m_starting; }
    void started() {
        if (--m_starting == 0)
            if (const int sig = m_deferred.exchange(0)) endAllAndDie(sig);
    }
    // From the handler: true when a starting thread now carries the signal out.
    bool deferred(int sig) {
        if (m_starting.load() == 0) return false;
        m_deferred.store(sig);
        if (m_starting.load() != 0) return true;
        // The last start ended meanwhile; whoever takes the signal back carries it out.
        return m_deferred.exchange(0) == 0;
    }

private:
    std::array<std::atomic<pid_t>, 64> m_groups{};
    std::atomic<int> m_starting{0}, m_deferred{0};
};

void endToolsAndDie(int sig) {
    RunningTools& tools = RunningTools::get();
    if (!tools.deferred(sig)) tools.endAllAndDie(sig);
}

// Once per process, before the first tool starts: only signals still at their
// default action are taken, so a handler of the program's own stays.
void endToolsWithTheAgent() {
    static std::once_flag once;
    std::call_once(once, [] {
        (void)RunningTools::get();
        std::atexit([] { RunningTools::get().endAll(); });
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction act {};
            act.sa_handler = endToolsAndDie;
            sigemptyset(&act.sa_mask);
            act.sa_flags = SA_RESETHAND;
            ::sigaction(sig, &act, nullptr);
        }
    });
}

struct Child {
    pid_t pid = -1;
    int spawnError = 0;
    int slot = -1;    // in RunningTools
    int exited = -1;  // pidfd, readable once the tool has ended; -1 when the kernel has none
};

Child spawnTool(const std::string& tool, const std::vector<std::string>& args, Pipe& in, Pipe& out, Pipe& err,
                bool withInput) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (withInput)
        posix_spawn_file_actions_adddup2(&fa, in.read, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out.write, 1);
    posix_spawn_file_actions_adddup2(&fa, err.write, 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a tool that started helpers goes down whole.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, pipeOnly;
    sigemptyset(&none);
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipeOnly);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> env = toolEnvironment();
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    Child child;
    RunningTools& running = RunningTools::get();
    running.starting();
    child.spawnError = posix_spawnp(&child.pid, tool.c_str(), &fa, &attr, argv.data(), envp.data());
    if (child.spawnError == 0) child.slot = running.add(child.pid);
    running.started();
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (child.spawnError == 0) child.exited = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
    return child;
}

// The tool's standard input, taken from the source a piece at a time.
struct Feed {
    const NextPiece* next;
    std::string piece;
    size_t fed = 0;

    // True with bytes left to feed; false once the source is done or failed
    // (its error stays with the caller's source).
    bool ready() {
        while (fed == piece.size()) {
            if (next == nullptr || !*next) return false;
            auto more = (*next)(piece);
            fed = 0;
            if (!more || !*more) {
                next = nullptr;
                piece.clear();
                return false;
            }
        }
        return true;
    }
};

enum class Outcome { Finished, TimedOut, TooMuchOutput };

// Feeds the input and drains both outputs until the tool closes them, the
// deadline passes or they hold more than kToolOutputLimit together. Input
// the tool takes moves the deadline on: a tool reading a long job as it is
// made is not hung.
Outcome exchange(Feed& feed, Pipe& in, Pipe& out, Pipe& err, std::string& outText, std::string& errText,
                 base::MonoTime& deadline, base::Duration limit) {
    if (!feed.ready()) Pipe::closeEnd(in.write);
    if (in.write >= 0) ::fcntl(in.write, F_SETFL, O_NONBLOCK);
    while (out.read >= 0 || err.read >= 0) {
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (!waitFds(fds, 3, deadline)) return Outcome::TimedOut;
        std::string* sinks[2] = {&outText, &errText};
        int* ends[2] = {&out.read, &err.read};
        for (int k = 0; k < 2; ++k) {
            if (*ends[k] < 0 || !fds[k].revents) continue;
            char buf[65536];
            ssize_t n = ::read(*ends[k], buf, sizeof buf);
            if (n > 0)
                sinks[k]->append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                Pipe::closeEnd(*ends[k]);
        }
        if (outText.size() + errText.size() > kToolOutputLimit) return Outcome::TooMuchOutput;
        if (in.write >= 0 && fds[2].revents) {
            ssize_t n = ::write(in.write, feed.piece.data() + feed.fed, feed.piece.size() - feed.fed);
            if (n > 0) {
                feed.fed += static_cast<size_t>(n);
                deadline = base::monoNow() + limit;
            }
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || !feed.ready()) Pipe::closeEnd(in.write);
        }
    }
    return Outcome::Finished;
}

// A tool may close its outputs and still not end; its end is waited for
// against the same deadline. True once it has ended (not yet reaped).
bool waitExit(const Child& child, base::MonoTime deadline) {
    if (child.exited >= 0) return waitFd(child.exited, POLLIN, deadline);
    // No pidfd from this kernel: look every few milliseconds.
    while (true) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
            errno != EINTR)
            return true;
        if (info.si_pid == child.pid) return true;
        if (base::monoNow() >= deadline) return false;
        ::usleep(5000);
    }
}

base::Error exitError(const std::string& tool, int status, const std::string& errText) {
    std::string_view complaint = base::trimSpace(errText);
    if (!complaint.empty()) return base::errorf("%s: %s", tool, complaint);
    if (WIFSIGNALED(status)) return base::errorf("программа %s прервана сигналом %d", tool, WTERMSIG(status));
    return base::errorf("программа %s завершилась с кодом %d", tool, WEXITSTATUS(status));
}

base::Error giveUpError(Outcome outcome, const std::string& tool, base::Duration limit) {
    if (outcome == Outcome::TooMuchOutput)
        return base::errorf("программа %s выдала больше %d МиБ и остановлена", tool, kToolOutputLimit >> 20);
    return base::errorf("программа %s не ответила за %d секунд и остановлена", tool,
                        std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

ToolOutput runFed(base::Duration limit, const NextPiece& input, std::string_view toolName,
                  const std::vector<std::string>& args) {
    const std::string tool(toolName);
    ToolOutput result;
    Pipe in, out, err;
    const bool withInput = static_cast<bool>(input);
    if ((withInput && !in.open()) || !out.open() || !err.open()) {
        result.error = base::errorf("программа %s не запускается: %s", tool, std::strerror(errno));
        return result;
    }
    endToolsWithTheAgent();
    SigpipeHold hold;
    auto deadline = base::monoNow() + limit;
    Child child = spawnTool(tool, args, in, out, err, withInput);
    Pipe::closeEnd(in.read);
    Pipe::closeEnd(out.write);
    Pipe::closeEnd(err.write);
    if (child.spawnError != 0) {
        result.error = base::errorf("программа %s не запускается: %s", tool, std::strerror(child.spawnError));
        return result;
    }
    std::string errText;
    Feed feed{&input, {}, 0};
    Outcome outcome = exchange(feed, in, out, err, result.out, errText, deadline, limit);
    if (outcome == Outcome::Finished && !waitExit(child, deadline)) outcome = Outcome::TimedOut;
    // The group goes down while its leader is unreaped, so its ID cannot
    // have passed to another process yet.
    if (outcome != Outcome::Finished) ::kill(-child.pid, SIGKILL);
    RunningTools::get().remove(child.slot);
    in.closeBoth();
    out.closeBoth();
    err.closeBoth();
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (child.exited >= 0) ::close(child.exited);
    result.timedOut = outcome == Outcome::TimedOut;
    if (outcome != Outcome::Finished)
        result.error = giveUpError(outcome, tool, limit);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.error = exitError(tool, status, errText);
    return result;
}

}  // namespace

ToolOutput runTool(std::optional<std::string_view> input, std::string_view tool,
                   const std::vector<std::string>& args) {
    return runToolWithin(kToolLimit, input, tool, args);
}

ToolOutput runToolWithin(base::Duration limit, std::optional<std::string_view> input, std::string_view tool,
                         const std::vector<std::string>& args) {
    if (!input) return runFed(limit, nullptr, tool, args);
    return runFed(limit, onePiece(*input), tool, args);
}

ToolOutput runToolFed(const NextPiece& input, std::string_view tool, const std::vector<std::string>& args) {
    return runFed(kToolLimit, input, tool, args);
}

}  // namespace printers
