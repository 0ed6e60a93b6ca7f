/*
 * Works out where the program's files live and how to name this system. Paths start from the XDG
 * variables, fall back to the home folder and are joined with fixed names; service mode replaces
 * the user's folder with the service's own, and dataFile and configPath follow through appDir. The
 * environment is read again at each call and nothing is cached or created, so a changed variable
 * moves the paths at once.
 */
#include "core/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "base/strings.h"
#include "core/build_settings.h"

namespace core {
namespace {

// A relative XDG value is to be ignored, as the base directory rules say.
std::string xdgHome(const char* variable, std::string_view fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return xdg;
    std::string home = homeDir();
    if (home.empty()) return "";
    return base::joinPath(home, fallback);
}

// The build target decides, not the running kernel, so a 386 build says 386 on a 64-bit system
// too.
std::string archName() {
#if defined(__x86_64__)
    return "amd64";
#elif defined(__aarch64__)
    return "arm64";
#elif defined(__i386__)
    return "386";
#else
    return "unknown";
#endif
}

// A value of an os-release or user-dirs line, quotes removed.
std::string unquote(std::string_view v) {
    v = base::trimSpace(v);
    // Only a matching pair is removed, so a lone quote stays; escapes inside are not decoded.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::string keyValue(const std::string& text, std::string_view key) {
    for (const auto& line : base::split(text, "\n")) {
        // The key must begin the line and be followed directly by "=", so a search for NAME passes
        // over PRETTY_NAME and NAME_X. The first match wins.
        std::string_view l = base::trimSpace(line);
        if (l.size() > key.size() && l.starts_with(key) && l[key.size()] == '=')
            return unquote(l.substr(key.size() + 1));
    }
    return "";
}

}  // namespace

std::string configHome() { return xdgHome("XDG_CONFIG_HOME", ".config"); }

std::string dataHome() { return xdgHome("XDG_DATA_HOME", ".local/share"); }

// Without a home folder there is no place of ours: never a relative path.
std::string autostartEntry() {
    std::string config = configHome();
    return config.empty() ? "" : base::joinPath(config, "autostart/tolvane.desktop");
}

std::string homeTrash() {
    std::string data = dataHome();
    return data.empty() ? "" : base::joinPath(data, "Trash");
}

std::string homeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // With HOME unset or empty, the account database gives the folder.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

bool serviceMode() {
    const char* value = std::getenv("ZENTREL_SERVICE");
    return value && std::string_view(value) == "1";
}

std::string serviceRoot() {
    const char* root = std::getenv("ZENTREL_TEST_SERVICE_ROOT");
    return root && root[0] == '/' ? root : "";
}

std::string serviceDataDir() {
    const char* state = std::getenv("STATE_DIRECTORY");
    if (serviceMode() && state) {
        auto paths = base::split(state, ":");
        // Only the first entry is looked at; a relative one leads to the fixed folder below.
        if (!paths.empty() && paths[0].starts_with("/")) return paths[0];
    }
    return serviceRoot() + "/var/lib/tolvane";
}

std::string appDir() {
    if (serviceMode()) return serviceDataDir();
    std::string parent = configHome();
    if (parent.empty()) return ".";
    return base::joinPath(parent, kAppFolderName);
}

std::string oldAppDir() {
    std::string parent = configHome();
    if (parent.empty()) return ".";
    return base::joinPath(parent, kOldAppFolderName);
}

std::string dataFile(const std::string& name) { return base::joinPath(appDir(), name); }

std::string configPath() { return dataFile("config.json"); }

std::string osVersion() {
    std::string name;
    if (auto text = base::readFile("/etc/os-release")) {
        name = keyValue(*text, "PRETTY_NAME");
        if (name.empty()) {
            name = keyValue(*text, "NAME");
            std::string version = keyValue(*text, "VERSION_ID");
            // NAME "Debian GNU/Linux" and VERSION_ID "12" give "Debian GNU/Linux 12"; without a
            // version the name stands alone.
            if (!name.empty() && !version.empty()) name += " " + version;
        }
    }
    if (name.empty()) name = "Linux";
    return name + " " + archName();
}

std::string userDesktop() {
    std::string home = homeDir();
    std::string parent = configHome();
    if (!parent.empty()) {
        if (auto text = base::readFile(base::joinPath(parent, "user-dirs.dirs"))) {
            std::string dir = keyValue(*text, "XDG_DESKTOP_DIR");
            // The five characters of "$HOME" are cut: with home /home/u, "$HOME/Desk" becomes
            // /home/u/Desk, and "$HOME/" becomes /home/u/, which the next check turns down.
            if (dir.starts_with("$HOME")) dir = home + dir.substr(5);
            // A desktop folder equal to home means "no desktop folder" to XDG.
            if (!dir.empty() && dir[0] == '/' && dir != home && dir != home + "/") return dir;
        }
    }
    return base::joinPath(home, "Desktop");
}

}  // namespace core
