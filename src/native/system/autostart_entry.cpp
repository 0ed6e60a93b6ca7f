#include "native/system/autostart_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "base/desktop_entry.h"
#include "base/files.h"
#include "base/format.h"
#include "base/strings.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/process.h"

namespace native::system {
namespace {

constexpr size_t kEntryLimit = 64 * 1024;
constexpr std::string_view kGroup = "Desktop Entry";

using Keys = std::map<std::string, std::string>;

bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// An absolute path, or a name looked up in PATH as the session would; "" when
// no executable file answers to it.
std::string locate(const std::string& program) {
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? program : "";
    const char* path = std::getenv("PATH");
    for (const auto& dir : base::split(path ? path : "", ":"))
        if (std::string found = base::joinPath(dir, program); !dir.empty() && isExecutableFile(found))
            return found;
    return "";
}

// The program that Exec starts; a leading env with its settings and options
// is looked through, as our own entry starts the agent that way.
std::string execProgram(const Keys& keys) {
    auto exec = keys.find("Exec");
    if (exec == keys.end()) return "";
    const std::vector<std::string> args = base::execArguments(exec->second);
    size_t i = 0;
    if (!args.empty() && base::baseName(args[0]) == "env")
        for (++i; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "-u" || a == "-C")
                ++i;  // options that take the next argument
            else if (!a.starts_with('-') && a.find('=') == std::string::npos)
                break;
        }
    return i < args.size() ? args[i] : "";
}

// Where the program that the entry starts lies; "" when the session would
// start nothing (TryExec or Exec's program gone).
std::string startedProgram(const Keys& keys) {
    if (auto it = keys.find("TryExec"); it != keys.end() && locate(it->second).empty()) return "";
    return locate(execProgram(keys));
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

base::Result<Keys> readKeys(const std::string& entry) {
    auto text = base::readFile(entry, kEntryLimit);
    if (!text) return base::fail(text.error());
    return base::entryKeys(*text, kGroup);
}

std::string reason(int err) { return base::asciiLower(std::strerror(err)); }

Outcome failure(const std::string& text) { return {-1, base::Error(text)}; }

// 0 or the errno that keeps the folder from being there.
int makeFolder(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (base::mkdirAll(dir, 0700)) return errno ? errno : EIO;
    return 0;
}

// One key that registering sets, its value as it stands in the file.
struct OurKey {
    std::string name, value;
    bool usersWins = false;  // only written where the entry has none
};

// The keys that make the entry start this program.
Outcome ourKeys(std::vector<OurKey>& keys) {
    auto self = core::selfPath();
    if (!self) return failure("автозапуск не включён: не удалось узнать путь программы");
    auto exec = base::execArgument(*self);
    if (!exec)
        return failure(
            base::format("автозапуск не включён: в пути программы %q есть управляющий символ, "
                         "переместите Tolvane в папку с обычным именем",
                         *self));
    keys = {{"Type", "Application"},
            {"Name", "Tolvane", true},
            {"TryExec", base::entryValue(*self)},
            {"Exec", "env " + std::string(core::kLaunchedAtLoginEnv) + "=1 " + *exec}};
    return {};
}

std::string keyOf(std::string_view line) {
    line = base::trimSpace(line);
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string_view::npos) return "";
    return std::string(base::trimSpace(line.substr(0, eq)));
}

// The old entry with our keys set in its main group: a key of ours that is
// there gets our value, a missing one goes right below the group's header,
// every other line stays. Text without that group is no entry to keep.
std::string mergedEntry(const std::string& old, const std::vector<OurKey>& ours) {
    const std::string group = "[" + std::string(kGroup) + "]";
    std::vector<std::string> lines = base::split(old, "\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    size_t header = 0;
    while (header < lines.size() && base::trimSpace(lines[header]) != group) ++header;
    if (header == lines.size()) {
        lines = {group};
        header = 0;
    }

    std::set<std::string> present;
    for (size_t i = header + 1; i < lines.size() && !base::trimSpace(lines[i]).starts_with('['); ++i) {
        const std::string name = keyOf(lines[i]);
        for (const OurKey& key : ours)
            if (key.name == name) {
                present.insert(name);
                if (!key.usersWins) lines[i] = name + "=" + key.value;
            }
    }
    std::vector<std::string> added;
    for (const OurKey& key : ours)
        if (!present.contains(key.name)) added.push_back(key.name + "=" + key.value);
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(header) + 1, added.begin(), added.end());

    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace

int entryStatus(const std::string& entry) {
    struct stat st;
    if (::lstat(entry.c_str(), &st) != 0) return errno == ENOENT ? 0 : 3;
    auto keys = readKeys(entry);
    if (!keys || startedProgram(*keys).empty()) return 3;
    if ((*keys)["Hidden"] == "true" || (*keys)["X-GNOME-Autostart-enabled"] == "false") return 2;
    return 1;
}

Outcome registerEntry() {
    const std::string entry = core::autostartEntry();
    if (entry.empty()) return failure("автозапуск не включён: не найдена домашняя папка");
    std::vector<OurKey> ours;
    if (Outcome o = ourKeys(ours); o.status < 0) return o;
    auto old = base::readFile(entry, kEntryLimit);
    const std::string text = mergedEntry(old ? *old : "", ours);
    const std::string dir = base::dirName(entry);
    if (int err = makeFolder(dir))
        return failure(
            base::format("автозапуск не включён: не удалось создать папку %s: %s", dir, reason(err)));
    if (base::Error e = base::writeFileAtomic(entry, text))
        return failure(base::format("автозапуск не включён: не удалось записать %s: %v", entry, e));
    return {entryStatus(entry), {}};
}

Outcome unregisterEntry() {
    const std::string entry = core::autostartEntry();
    if (entry.empty()) return failure("автозапуск не снят: не найдена домашняя папка");
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
        return failure(base::format("автозапуск не снят: не удалось удалить %s: %s", entry, reason(errno)));
    return {entryStatus(entry), {}};
}

Outcome unregisterEntryOf(const std::string& self) {
    const std::string entry = core::autostartEntry();
    if (entry.empty()) return failure("автозапуск не снят: не найдена домашняя папка");
    const int status = entryStatus(entry);
    if (status == 0) return {0, {}};
    // An entry that cannot be read names no program to judge by: it stays.
    auto keys = readKeys(entry);
    if (!keys) return {status, {}};
    const std::string program = startedProgram(*keys);
    if (!program.empty() && !sameFile(program, self)) return {status, {}};
    return unregisterEntry();
}

}  // namespace native::system
