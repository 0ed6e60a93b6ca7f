/*
 * Hands the running agent over to a newly installed version and takes over again if that fails.
 * The instance lock is released and the new program started detached; then a loop watches both the
 * child's end and the pending record. A vanished record ends this process, after its reports are
 * out. A child that ends early or stays silent for five minutes leads to the rollback, which puts
 * the old bundle back, retakes the lock and resumes work in this same process.
 */
#include "update/handoff.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/spawn.h"
#include "core/instance.h"
#include "core/process.h"
#include "update/app_calls.h"
#include "update/failed.h"
#include "update/report.h"
#include "update/swap.h"

extern char** environ;

namespace update {
namespace {

// Having no readable record counts as confirmed, and so does a record naming another version.
bool confirmedBySuccessor(const Pending& p) {
    auto now = readPending();
    return !now || now->To != p.To;
}

// Tries ten times, half a second apart, so about 5 s in all for the other process to let go of the
// lock.
void retakeInstance() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (core::acquireInstance()) return;
        base::sleepFor(std::chrono::milliseconds(500));
    }
}

// The waiting task owns the child; its one value comes through the future.
struct Child {
    pid_t pid;
    std::shared_future<std::string> ended;
    std::shared_ptr<base::Waker> woken;
};

Child watchChild(pid_t pid) {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto woken = std::make_shared<base::Waker>();
    Child child{pid, promise->get_future().share(), woken};
    // The task shares ownership of the promise and the waker, as the watch may return while the
    // child still runs.
    base::spawn([pid, promise, woken] {
        int status = 0;
        pid_t got;
        do got = ::waitpid(pid, &status, 0);
        while (got < 0 && errno == EINTR);
        // The value is set before the notify, so a watcher woken by it finds the child ended.
        promise->set_value(got < 0 ? base::sysError("wait", std::to_string(pid)).text() : endStatus(status));
        woken->notify();
    });
    return child;
}

// A zero timeout makes this a poll that never blocks.
bool hasEnded(const Child& c) {
    return c.ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

std::string endStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return base::format("exit status %d", WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) {
        int sig = WTERMSIG(waitStatus);
        std::string name = sig == SIGKILL ? "killed" : strsignal(sig);
        return "signal: " + name;
    }
    return base::format("wait status %d", waitStatus);
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
}

// Old entries are erased before the new ones are added, so each name appears once:
// "TOLVANE_QUIET=0" gives way to "TOLVANE_QUIET=1".
std::vector<std::string> watchedEnvironment(std::vector<std::string> env) {
    std::erase_if(env, [](const std::string& e) {
        return e.starts_with("TOLVANE_WATCHDOG=") || e.starts_with("TOLVANE_QUIET=");
    });
    env.push_back("TOLVANE_WATCHDOG=1");
    env.push_back("TOLVANE_QUIET=1");
    return env;
}

void releaseInstanceForSuccessor() { core::releaseInstance(); }

void endProcess(int status) {
    waitForReports();
    // _Exit flushes no stdio buffers, so it is done here.
    std::fflush(nullptr);
    std::_Exit(status);
}

void restartByService() {
    releaseInstanceForSuccessor();
    endProcess(kServiceRestartStatus);
}

base::Error restore(Pending& p) {
    // Two levels up from Prev: R/previous/Tolvane.app gives R/bad.
    std::string bad = base::joinPath(base::dirName(base::dirName(p.Prev)), "bad");
    removeAll(bad);
    if (auto err = base::mkdirAll(bad, 0755)) return err;
    std::string aside = base::joinPath(bad, base::baseName(p.Cur));
    // A missing Cur is fine, since there is then nothing to move aside and Prev can take its
    // place.
    if (std::rename(p.Cur.c_str(), aside.c_str()) != 0 && errno != ENOENT)
        return base::sysError("rename", p.Cur);
    if (std::rename(p.Prev.c_str(), p.Cur.c_str()) != 0) return base::sysError("rename", p.Prev);
    removeAll(bad);
    std::string older = base::joinPath(p.Cur, "Contents/MacOS/zentrel");
    // Exe is changed only when the restored bundle lacks it and has the other program name.
    if (!base::pathExists(p.Exe) && base::pathExists(older)) p.Exe = older;
    return {};
}

base::Error rollback(const core::Config& cfg, const Pending& p, base::Error cause) {
    base::logf("обновление: откат на %s: %v", p.From, cause);
    Pending record = p;
    // A failed restore is only logged: this process still runs and has to take up its work again.
    if (auto err = restore(record)) base::logf("обновление: прежняя копия не вернулась на место: %v", err);
    removePending();
    markFailed(p.To);
    retakeInstance();
    appCalls().unhideUI();
    appCalls().resumeWork();
    reportUpdateLater(cfg, p.From, p.To, "rolled_back", cause.text());
    return cause;
}

base::Error watchNewVersion(const Pending& p, pid_t pid) {
    Child child = watchChild(pid);
    // Time is counted in looks, not read from the clock, so that a scaled
    // test clock shrinks the limit along with the waits.
    constexpr int kLooks = std::chrono::minutes(kOnlineMinutes) / kLookEvery;
    for (int looks = 0;; ++looks) {
        // A child that ended after removing the record still counts as a success.
        if (hasEnded(child)) {
            if (confirmedBySuccessor(p)) return {};
            return base::errorf("новая версия закрылась, не выйдя на связь: %v", child.ended.get());
        }
        // The record decides before any kill: a version that came online in
        // the last moments before the limit is left running.
        if (confirmedBySuccessor(p)) {
            base::logf("обновление: версия %s на связи, прежняя закрывается", p.To);
            return {};
        }
        if (looks >= kLooks) {
            ::kill(-child.pid, SIGKILL);  // setsid made it a group leader
            // Waits until the child is reaped, so the rollback moves the bundles only after it is
            // gone.
            child.ended.wait();
            // Even if it confirmed between the look and the kill, it runs no
            // more: the old version must carry on.
            return base::errorf("новая версия не вышла на связь за %d мин", kOnlineMinutes);
        }
        // Returns early when the child ends, so a crash is noticed before the two seconds are up.
        child.woken->waitFor(kLookEvery);
    }
}

base::Error handoff(const core::Config& cfg, const Pending& p) {
    appCalls().hideUI();
    // The lock must be free before the new version starts, as that one needs it; a rollback takes
    // it back.
    releaseInstanceForSuccessor();
    auto pid = core::startDetached(p.Exe, {}, watchedEnvironment(currentEnvironment()));
    if (!pid) return rollback(cfg, p, base::errorf("новая версия не запустилась: %w", pid.error()));
    if (auto cause = watchNewVersion(p, *pid)) return rollback(cfg, p, cause);
    endProcess();
}

}  // namespace update
