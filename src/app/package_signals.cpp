/*
 * Turns two signals into an orderly restart or exit of the running process. The handler only
 * writes the signal's number to a pipe, and a spawned task reads it and does the work outside
 * signal context. Both paths pause printing first. A restart then gives up the instance and
 * executes the installed program in place; if that fails, the old program tries to take the
 * instance back and resumes printing.
 */
#include "app/package_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/files.h"
#include "base/log.h"
#include "base/spawn.h"
#include "core/build_settings.h"
#include "core/instance.h"
#include "core/process.h"
#include "printers/print_lock.h"

extern char** environ;

namespace app {
namespace {

// The header spells the signals as plain numbers; a platform that numbers them differently fails
// to build here.
static_assert(kRestartSignal == SIGUSR1 && kStopSignal == SIGUSR2);

// Read end first, write end second. A read end of -1 means that watchPackageSignals has not set
// the pipe up yet.
int g_pipe[2] = {-1, -1};

// Only what is async-signal-safe: the number goes to the task below.
void onSignal(int sig) {
    // write may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(sig);
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The path the package put the program at; once dpkg has replaced the file
// the kernel shows the old one as "<path> (deleted)".
std::string installedProgram() {
    auto self = core::selfPath();
    if (!self) return "";
    std::string path = *self;
    constexpr std::string_view gone = " (deleted)";
    // "/opt/agent (deleted)" loses its last ten characters and becomes "/opt/agent".
    if (path.ends_with(gone)) path.resize(path.size() - gone.size());
    return path;
}

// The successor starts without its window, as after an update hand-off; a
// file list of this start's "Open with" is not printed a second time.
std::vector<std::string> restartEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view item = *e;
        // An inherited quiet entry is dropped too, so the one added at the end is the only one.
        // The "=" keeps variables whose names merely begin the same.
        if (item.starts_with("TOLVANE_QUIET=") || item.starts_with(std::string(core::kOpenWithEnv) + "="))
            continue;
        env.emplace_back(item);
    }
    env.emplace_back("TOLVANE_QUIET=1");
    return env;
}

[[noreturn]] void stop() {
    printers::pauseWork();
    base::logf("пакет удаляется: помощник закрывается");
    // _Exit runs no exit handlers and need not flush stdio, so buffered output is written out
    // first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void restart() {
    printers::pauseWork();
    const std::string program = installedProgram();
    // Checked while the instance is still held. stop() does not return, so nothing below runs
    // without a program to start.
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        base::logf("пакет: программы %s больше нет", program);
        stop();
    }
    base::logf("пакет обновлён: перезапускаюсь в установленную версию");
    std::vector<std::string> env = restartEnvironment();
    std::vector<char*> envp;
    // These pointers lead into env's strings, so env must stay unchanged until execve.
    for (auto& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    // Given up before execve, since a successful call never comes back here to do it. Buffered
    // output would be lost with the old memory image as well, hence the flush.
    core::releaseInstance();
    std::fflush(nullptr);
    ::execve(program.c_str(), argv, envp.data());
    base::logf("пакет: новая версия не запустилась: %v, работает прежняя", base::sysError("execve", program));
    // At most ten tries with half a second after each failure, about five seconds in all.
    for (int attempt = 0; attempt < 10 && !core::acquireInstance(); ++attempt)
        base::sleepFor(std::chrono::milliseconds(500));
    printers::resumeWork();
}

void actOnSignals() {
    while (true) {
        unsigned char sig = 0;
        ssize_t n = ::read(g_pipe[0], &sig, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        if (sig == kStopSignal) stop();
        if (sig == kRestartSignal) restart();
    }
}

}  // namespace

void watchPackageSignals() {
    // A second call finds the pipe open and leaves. O_CLOEXEC closes both ends on execve, so the
    // restarted program does not inherit them.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    struct sigaction act {};
    act.sa_handler = onSignal;
    act.sa_flags = SA_RESTART;
    ::sigemptyset(&act.sa_mask);
    ::sigaction(kRestartSignal, &act, nullptr);
    ::sigaction(kStopSignal, &act, nullptr);
    // The pipe exists before the handlers do, so a signal that comes before this task runs waits
    // in it as a byte.
    base::spawn(actOnSignals);
}

}  // namespace app
