#include "core/launch.h"

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/files.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/data_dir.h"

namespace core {

bool isCommandWord(const std::string& word) {
    static const char* const words[] = {
        "pair",      "uninstall",  "autostart",   "list",           "test",   "run",
        "setup",     "background", "version",     "update",         "backup", "backup-dir",
        "loginitem", "doctor",     "add-printer", "remove-printer", "service"};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

bool isDesktopLaunch(const Args& args) {
    if (args.empty()) return true;
    const std::string& first = args[0];
    return first.starts_with("-psn_") || first == "run" || first == "setup" || first == "background";
}

bool isOpenWith(const Args& args) {
    const char* marker = std::getenv(std::string(kOpenWithEnv).c_str());
    return !args.empty() && marker && std::string_view(marker) == "1";
}

bool isDropArgs(const Args& args) {
    if (args.empty()) return false;
    const std::string& first = args[0];
    return !isCommandWord(first) && !first.starts_with("-") && base::pathExists(first);
}

Args launchFiles(const Args& args, bool openWith) {
    if (openWith) return args;
    Args files;
    if (!args.empty() && args[0] == "run")
        for (auto it = args.begin() + 1; it != args.end(); ++it)
            if (!it->starts_with("-")) files.push_back(*it);
    return files;
}

void setupLog() {
    // The folder may not exist yet on a first run; the log should.
    (void)base::mkdirAll(appDir(), 0700);
    base::openLogFile(dataFile("agent.log"));
}

namespace {

int version() {
    std::printf("%s\n", std::string(kVersion).c_str());
    return 0;
}

// Nothing this process or a tool it runs makes (update-desktop-database's
// mimeinfo.cache, say) may be writable by group or others, whatever umask
// it was started with; a stricter one of the user's stays.
void narrowUmask() { ::umask(::umask(0) | 022); }

}  // namespace

AppCalls& appCalls() {
    static AppCalls calls;
    return calls;
}

int runMain(const Args& args) {
    const AppCalls& calls = appCalls();
    narrowUmask();
    // Past a file size limit the system would end the process with SIGXFSZ;
    // ignored, the write fails with EFBIG and is reported like a full disk,
    // and printing goes on.
    std::signal(SIGXFSZ, SIG_IGN);
    // The package's scripts ask every process of the installed program to
    // restart or stop; only the desktop agent acts on that (it installs its
    // handlers), a command or a drop batch finishes its work.
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, SIG_IGN);
    if (const char* usb = std::getenv("ZENTREL_USB_DIRECT"); !usb || !*usb)
        ::setenv("ZENTREL_USB_DIRECT", "1", 1);

    if (args.size() >= 2 && args[0] == "test" && calls.cliTest.isSet())
        return calls.cliTest(Args(args.begin() + 1, args.end()));
    if (args.size() == 1 && args[0] == "loginitem" && calls.loginItem.isSet()) return calls.loginItem();
    bool openWith = isOpenWith(args);
    if (openWith || isDesktopLaunch(args)) {
        // The marker is for this start only, not for the processes it starts.
        ::unsetenv(std::string(kOpenWithEnv).c_str());
        setupLog();
        migrateSettings();
        if (!calls.runApp.isSet())
            base::fatalf("окно помощника не входит в эту сборку: запустите команду, например version");
        return calls.runApp(launchFiles(args, openWith));
    }

    setupLog();
    migrateSettings();
    Config cfg = loadConfig();
    if (isDropArgs(args) && calls.dropCLI.isSet()) return calls.dropCLI(cfg, args);

    const std::string word = args[0];
    Args rest(args.begin() + 1, args.end());
    if (word == "version") return version();
    if (auto it = calls.commands.find(word); it != calls.commands.end() && it->second.isSet())
        return it->second(cfg, rest);
    base::fatalf("неизвестная команда %q", word);
}

}  // namespace core
