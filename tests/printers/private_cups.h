// Test help: a private cupsd of the test's own, in the sandbox, reached
// through CUPS_SERVER by the real tools (lpstat, lp, lpadmin, ...).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/files.h"
#include "printers/run_tool.h"
#include "testkit/sandbox.h"

extern char** environ;

namespace printers::testing {

class PrivateCups {
public:
    explicit PrivateCups(const testkit::Sandbox& box) : m_dir(box.path("cups")) {
        // The backends run as the lp user and read the spooled jobs from here.
        ::chmod(box.root().c_str(), 0711);
        for (const char* sub : {"spool", "cache", "state", "log", "tmp"})
            (void)base::mkdirAll(m_dir + "/" + sub, 0755);
        box.write(m_dir + "/cupsd.conf", "Listen " + socket() +
                                             "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        box.write(m_dir + "/cups-files.conf",
                  "ServerRoot " + m_dir + "\nRequestRoot " + m_dir + "/spool\nCacheDir " + m_dir +
                      "/cache\nStateDir " + m_dir + "/state\nTempDir " + m_dir + "/tmp\nErrorLog " + m_dir +
                      "/log/error_log\nAccessLog " + m_dir +
                      "/log/access_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
        const std::string conf = m_dir + "/cupsd.conf", files = m_dir + "/cups-files.conf";
        char* argv[] = {const_cast<char*>("cupsd"),
                        const_cast<char*>("-f"),
                        const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()),
                        const_cast<char*>("-s"),
                        const_cast<char*>(files.c_str()),
                        nullptr};
        if (::posix_spawn(&m_pid, "/usr/sbin/cupsd", nullptr, nullptr, argv, environ) != 0) m_pid = -1;
        ::setenv("CUPS_SERVER", socket().c_str(), 1);
    }
    ~PrivateCups() {
        stop();
        ::unsetenv("CUPS_SERVER");
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether this machine has what a private scheduler needs.
    static bool installed() {
        return base::pathExists("/usr/sbin/cupsd") && base::pathExists("/usr/lib/cups/backend/socket");
    }
    // Ends the scheduler; the tools then find none at the socket.
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    std::string socket() const { return m_dir + "/cups.sock"; }
    // The scheduler starts in the background; this waits (20 s at most, for
    // a busy machine) until it answers.
    bool ready() const {
        for (int i = 0; m_pid > 0 && i < 1000; ++i) {
            // lpstat -r exits 0 either way; only its text tells.
            ToolOutput r = runTool(std::nullopt, "lpstat", {"-r"});
            if (r.error.ok() && r.out.starts_with("scheduler is running")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

}  // namespace printers::testing
