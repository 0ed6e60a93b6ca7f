/*
 * Writes a cupsd configuration into the sandbox, starts the daemon on it and sets CUPS_SERVER for
 * the whole process. The tools that runChild starts inherit that variable, which is how ready()
 * asks this scheduler and not the machine's. The constructor does not wait, so ready() comes
 * before any use of the scheduler.
 */
#include "testkit/private_cups.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "base/files.h"
#include "testkit/child.h"

extern char** environ;

namespace testkit {

PrivateCups::PrivateCups(const Sandbox& box) : m_dir(box.path("cups")) {
    // The backends run as the lp user and read the spooled jobs from here.
    ::chmod(box.root().c_str(), 0711);
    for (const char* sub : {"spool", "cache", "state", "log", "tmp"})
        (void)base::mkdirAll(m_dir + "/" + sub, 0755);
    box.write(m_dir + "/cupsd.conf", "Listen " + socket() +
                                         "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    box.write(m_dir + "/cups-files.conf",
              "ServerRoot " + m_dir + "\nRequestRoot " + m_dir + "/spool\nCacheDir " + m_dir +
                  "/cache\nStateDir " + m_dir + "/state\nTempDir " + m_dir + "/tmp\nErrorLog " + errorLog() +
                  "\nAccessLog " + m_dir +
                  "/log/access_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    const std::string conf = m_dir + "/cupsd.conf", files = m_dir + "/cups-files.conf";
    // With -f cupsd stays in the foreground, so m_pid is the daemon itself and not a parent that
    // exits once it has forked.
    char* argv[] = {const_cast<char*>("cupsd"),
                    const_cast<char*>("-f"),
                    const_cast<char*>("-c"),
                    const_cast<char*>(conf.c_str()),
                    const_cast<char*>("-s"),
                    const_cast<char*>(files.c_str()),
                    nullptr};
    // A failed spawn leaves no usable ID; -1 makes ready() give up at once and stop() do nothing.
    if (::posix_spawn(&m_pid, "/usr/sbin/cupsd", nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    ::setenv("CUPS_SERVER", socket().c_str(), 1);
}

PrivateCups::~PrivateCups() {
    ::unsetenv("CUPS_SERVER");
    stop();
}

void PrivateCups::stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    // The destructor calls stop() again after an explicit one; by then the ID is reaped and may
    // belong to another process, so it must not be signalled twice.
    m_pid = -1;
}

bool PrivateCups::installed() {
    return base::pathExists("/usr/sbin/cupsd") && base::pathExists("/usr/lib/cups/backend/socket");
}

bool PrivateCups::ready() const {
    using namespace std::chrono_literals;
    // 1000 pauses of 20 ms make the 20 s; the time lpstat takes comes on top.
    for (int i = 0; m_pid > 0 && i < 1000; ++i) {
        // lpstat -r exits 0 either way; only its text tells.
        ChildResult r = runChild("/usr/bin/lpstat", {"-r"}, {"LANG=C", "LC_ALL=C"});
        if (r.status == 0 && r.out.starts_with("scheduler is running")) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

}  // namespace testkit
