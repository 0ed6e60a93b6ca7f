/*
 * Answers who is running the command, finds or makes the service's account, and runs work under
 * that account. The account and tool functions go through one tool runner and differ in what they
 * keep: the error, or the trimmed output. The account a lookup returns is what a forked child
 * takes on before it calls the work, so the parent keeps its own identity and learns the outcome
 * from the child's exit status.
 */
#include "service/system.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "printers/run_tool.h"

namespace service {

bool runsAsRoot() {
    // An empty variable counts as unset; any text but exactly "0" means not root.
    if (const char* fake = std::getenv("ZENTREL_TEST_SERVICE_EUID"); fake && *fake)
        return std::string_view(fake) == "0";
    return ::geteuid() == 0;
}

std::optional<Account> findAccount(const std::string& user) {
    const passwd* pw = ::getpwnam(user.c_str());
    if (!pw) return std::nullopt;
    return Account{pw->pw_uid, pw->pw_gid};
}

base::Error runSystemTool(const std::string& tool, const std::vector<std::string>& args) {
    return printers::runTool(std::nullopt, tool, args).error;
}

std::string toolAnswer(const std::string& tool, const std::vector<std::string>& args) {
    return std::string(base::trimSpace(printers::runTool(std::nullopt, tool, args).out));
}

base::Error ensureAccount(const std::string& user, const std::string& home) {
    const bool lp = ::getgrnam("lp") != nullptr;
    // --append keeps the groups the account already has; without it usermod would leave only lp.
    if (findAccount(user))
        return lp ? runSystemTool("usermod", {"--append", "--groups", "lp", user}) : base::Error{};
    std::vector<std::string> args{"--system",         "--user-group", "--home-dir",       home,
                                  "--no-create-home", "--shell",      "/usr/sbin/nologin"};
    // useradd refuses a group that does not exist, so lp is named only where it was found.
    if (lp) args.insert(args.end(), {"--groups", "lp"});
    args.push_back(user);
    return runSystemTool("useradd", args);
}

namespace {

// In the child: nothing of the parent's identity stays.
bool become(const Account& account, const std::string& user) {
    if (::getuid() == account.uid && ::geteuid() == account.uid) return true;
    // The groups go first: after setuid the process may no longer change them. The last call must
    // fail, which proves root cannot be regained.
    return ::initgroups(user.c_str(), account.gid) == 0 && ::setgid(account.gid) == 0 &&
           ::setuid(account.uid) == 0 && ::setuid(0) != 0;
}

}  // namespace

// A command process runs no other thread, so the child may run ordinary code.
base::Result<bool> asAccount(const Account& account, const std::string& user, bool (*work)(void*),
                             void* arg) {
    // Text still buffered at the fork would be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::unexpected(base::errorf("fork: %s", std::strerror(errno)));
    if (pid == 0) {
        bool done = false;
        if (!become(account, user))
            base::logf("не удалось стать пользователем %s: %s", user, std::strerror(errno));
        else
            done = work(arg);
        std::fflush(nullptr);
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::unexpected(base::errorf("waitpid: %s", std::strerror(errno)));
    // A child killed by a signal gives false, not an error.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace service
