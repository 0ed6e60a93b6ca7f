/*
 * Sends a desktop notification by running gdbus as a child process and waiting for it to end.
 * Title and body are first turned into quoted GVariant literals, and the child's exit status
 * becomes the result. The caller is blocked until the child has exited.
 */
#include "native/qt/desktop_notify.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace ztqt {

// Backslash and single quote get a backslash before them, since either would otherwise change or
// end the literal; a line break becomes the two characters \n. So it's gives 'it\'s', and an empty
// text gives ''.
std::string variantString(const QString& text) {
    std::string out = "'";
    for (char c : text.toStdString()) {
        if (c == '\\' || c == '\'') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "'";
}

// Without a running application Qt's own bus connection is not to be had, so
// the call goes through gdbus, which every GLib desktop has; it gives up
// after three seconds.
bool notifyDesktop(const QString& title, const QString& body) {
    std::vector<std::string> args = {"gdbus",
                                     "call",
                                     "--session",
                                     "--timeout",
                                     "3",
                                     "--dest",
                                     "org.freedesktop.Notifications",
                                     "--object-path",
                                     "/org/freedesktop/Notifications",
                                     "--method",
                                     "org.freedesktop.Notifications.Notify",
                                     "'Tolvane'",
                                     "0",
                                     "'tolvane'",
                                     variantString(title),
                                     variantString(body),
                                     "[]",
                                     "{}",
                                     "-1"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn
    // has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's reply and error text would otherwise land in this process's own output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // No shell is involved, so the texts need GVariant quoting only. The error comes back as the
    // return value, not through errno.
    int failed = posix_spawnp(&child, "gdbus", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    // A signal may interrupt the wait; without another try the child would stay unreaped and
    // status unset.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ztqt
