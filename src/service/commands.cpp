/*
 * Carries out the service subcommands and turns their results into exit statuses. serviceCommand
 * checks the word, the number of arguments and root rights before it hands over to install, pair,
 * status or uninstall. The unit file is the mark of an installed service that the other commands
 * look for. Pairing and status first point this process's environment at the service's data
 * folder, so what they read there is the service's and not the calling user's. The stop step that
 * systemd runs branches off before the root check.
 */
#include "service/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/claim.h"
#include "base/files.h"
#include "base/format.h"
#include "base/json.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "core/process.h"
#include "install/location.h"
#include "service/system.h"
#include "service/unit.h"
#include "update/startup.h"
#include "update/swap.h"

namespace service {
namespace {

constexpr const char* kUsage = "Tolvane service install | pair КОД | status | uninstall";

void printLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

int needsRoot(const std::string& word) {
    return core::commandFailed("Tolvane service %s: нужны права администратора — запустите через sudo", word);
}

// From here on this process reads and writes the service's data folder.
core::Config serviceConfig() {
    ::setenv("ZENTREL_SERVICE", "1", 1);
    ::setenv("STATE_DIRECTORY", core::serviceDataDir().c_str(), 1);
    // Loaded after both variables are set, so that the configuration is the service's own.
    return core::loadConfig();
}

// udev may not run (a container, a board without it): the rule is in place
// for the next start and the service still prints through CUPS.
void reloadUdev() {
    // Reloading affects later device events only, so the trigger then replays a change event for
    // USB devices already plugged in. If one call fails, the other is still made.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"control", "--reload"},
                                                 {"trigger", "--subsystem-match=usb", "--action=change"}})
        if (base::Error e = runSystemTool("udevadm", args))
            base::logf("служба: правило udev не применено: %v", e);
}

// The service's own update replaces the bundle inside its folder, so that
// folder becomes the service user's: it must be one the agent has to itself.
base::Error checkBundleFolder(const std::string& exe) {
    const std::string folder = bundleFolder(exe);
    const std::string bundlePath = install::bundleOf(exe).path;
    const std::string bundle = base::baseName(bundlePath);
    // Together with the bundle's name, the one other entry the loop below accepts, so an update
    // folder lying beside the bundle does not block a repeated install.
    const std::string updates = base::baseName(update::updateRoot(bundlePath));
    const char* move =
        "положите Tolvane.app в папку только для него, например /opt/tolvane/Tolvane.app, и "
        "установите службу оттуда";
    // Refuses the root folder and whatever lies directly under it: /opt has / as its parent and is
    // refused, while /opt/tolvane goes on to the next check.
    if (base::dirName(folder) == "/" || folder == "/")
        return base::errorf(
            "служба не сможет обновляться сама: %s — общая папка системы, её не отдать службе; %s", folder,
            move);
    std::error_code ec;
    // Given ec, a folder that cannot be opened yields an empty range instead of an exception. The
    // check after the loop is what tells that failure from an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Hidden files count too: the iterator leaves out only the dot and dot-dot entries.
        if (name != bundle && name != updates)
            return base::errorf("служба не сможет обновляться сама: в %s лежит не только Tolvane (%s); %s",
                                folder, name, move);
    }
    if (ec) return base::errorf("%s: %s", folder, ec.message());
    return {};
}

// Links are changed themselves, never what they point at.
base::Error giveFolder(const std::string& folder, const Account& account) {
    auto own = [&](const std::string& path) -> base::Error {
        if (::lchown(path.c_str(), account.uid, account.gid) != 0)
            return base::errorf("%s: %s", path, std::strerror(errno));
        return {};
    };
    // The walk below lists only what is inside the folder, so the folder itself is changed
    // separately. Its owner is the one who may add and replace entries in it.
    if (base::Error e = own(folder)) return e;
    std::error_code ec;
    // increment(ec) ends the walk on a read error instead of throwing, and the error is reported
    // after the loop. Linked directories are not entered by default, so the walk stays inside the
    // folder.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (base::Error e = own(it->path().string())) return e;
    if (ec) return base::errorf("%s: %s", folder, ec.message());
    return {};
}

// The order runs from checks to changes: the unit's text and the bundle's folder can be refused
// before the system is touched. A later failure returns at once and leaves the steps already done
// in place.
int install() {
    auto exe = core::selfPath();
    if (!exe) return core::commandFailed("служба не установлена: %v", exe.error());
    const std::string user = serviceUser();
    auto unit = unitText(*exe, user);
    if (!unit) return core::commandFailed("служба не установлена: %v", unit.error());
    if (base::Error e = checkBundleFolder(*exe)) return core::commandFailed("служба не установлена: %v", e);
    if (base::Error e = ensureAccount(user, core::serviceDataDir()))
        return core::commandFailed("служба не установлена: пользователь %s не создан: %v", user, e);
    // Looked up even after ensureAccount reports success: the uid and gid are needed for the
    // folder, and a tool that claimed to make the account but did not is noticed here, before
    // files are written.
    auto account = findAccount(user);
    if (!account) return core::commandFailed("служба не установлена: пользователя %s нет в системе", user);
    if (base::Error e = giveFolder(bundleFolder(*exe), *account))
        return core::commandFailed("служба не установлена: папка программы не отдана службе: %v", e);
    if (base::Error e = base::writeFileAtomic(udevRulePath(), udevRuleText(), 0644))
        return core::commandFailed("служба не установлена: %v", e);
    reloadUdev();
    if (base::Error e = base::writeFileAtomic(unitPath(), *unit, 0644))
        return core::commandFailed("служба не установлена: %v", e);
    // Needed before the restart: when the unit is already loaded, systemd would otherwise run it
    // from its old definition.
    if (base::Error e = runSystemTool("systemctl", {"daemon-reload"}))
        return core::commandFailed("служба записана в %s, но systemd её не принял: %v", unitPath(), e);
    if (base::Error e = runSystemTool("systemctl", {"enable", kUnitName}))
        return core::commandFailed("служба записана в %s, но не включилась: %v", unitPath(), e);
    // restart, not start: installed again from another place, it runs from there.
    if (base::Error e = runSystemTool("systemctl", {"restart", kUnitName}))
        return core::commandFailed("служба записана в %s, но не запустилась: %v", unitPath(), e);
    printLine("Служба Tolvane установлена и запущена: она работает с включения, даже когда никто не вошёл.");
    printLine("Привяжите её к аккаунту: sudo Tolvane service pair КОД");
    return 0;
}

// Bundles the arguments of pairHere, which receives a single untyped pointer. The configuration is
// borrowed and must outlive the call.
struct PairWork {
    core::Config* cfg;
    std::string code;
};

// The callback pair gives to asAccount. The reason for a failure is logged here because only a
// bool goes back; pair then returns the failure status without a second message.
bool pairHere(void* arg) {
    auto* work = static_cast<PairWork*>(arg);
    if (base::Error e = app::pair(*work->cfg, work->code)) {
        base::logf("привязка службы не удалась: %v", e);
        return false;
    }
    return true;
}

// StateDirectory= makes the folder at the first start; a pairing before it
// makes the same folder, the account's own.
base::Error ensureDataFolder(const Account& account) {
    const std::string dir = core::serviceDataDir();
    // An existing folder is left as it is, owner and mode included.
    if (base::pathExists(dir)) return {};
    if (base::Error e = base::mkdirAll(dir, 0700)) return e;
    // Root has just made the folder with mode 0700, so without this change the service's account
    // could not enter it.
    if (::chown(dir.c_str(), account.uid, account.gid) != 0)
        return base::errorf("%s: %s", dir, std::strerror(errno));
    return {};
}

// Works only after install, since it needs both the account and the unit file. The data folder has
// to exist before the work is done as the service's account. The closing try-restart touches a
// running service only, so a stopped one stays stopped.
int pair(const std::string& code) {
    const std::string user = serviceUser();
    auto account = findAccount(user);
    if (!account || !base::pathExists(unitPath()))
        return core::commandFailed("служба не установлена: сначала sudo Tolvane service install");
    core::Config cfg = serviceConfig();
    // Checked before the code is used, so a second code is not spent on a service that is already
    // paired.
    if (cfg.paired())
        return core::commandFailed(
            "служба уже привязана — новый код не нужен. Чтобы привязать её к другому аккаунту, удалите %s и "
            "перезапустите службу",
            core::configPath());
    if (base::Error e = ensureDataFolder(*account))
        return core::commandFailed("привязка службы не удалась: %v", e);
    PairWork work{&cfg, code};
    // Failure has two levels: an error means the work could not be carried out as that account,
    // while a false value means pairHere ran and has logged why.
    auto paired = asAccount(*account, user, pairHere, &work);
    if (!paired) return core::commandFailed("привязка службы не удалась: %v", paired.error());
    if (!*paired) return core::kCommandFailed;
    // The service read its configuration at start; it prints once it reads the new one.
    if (base::Error e = runSystemTool("systemctl", {"try-restart", kUnitName}))
        return core::commandFailed(
            "служба привязана, но не перезапустилась (%v): sudo systemctl restart tolvane", e);
    printLine("Готово: служба привязана. Печать пойдёт сама.");
    return 0;
}

std::string serviceState() {
    if (!base::pathExists(unitPath())) return "не установлена — sudo Tolvane service install";
    // is-active exits with a non-zero status for a unit that is not active but still prints its
    // state, so the printed word decides: "failed" is shown in brackets, and no word at all is
    // reported as no answer from systemd.
    std::string state = toolAnswer("systemctl", {"is-active", kUnitName});
    if (state == "active") return "работает";
    return "не работает (" + (state.empty() ? std::string("нет ответа systemd") : state) + ")";
}

// A text member of the state document, "" when missing or not a text.
std::string textOf(const base::Json& object, std::string_view key) {
    std::string text;
    if (const base::Json* m = base::member(object, key)) base::decode(*m, text);
    return text;
}

// Joins the printers with "; ", using the id where the name is empty: a printer named A and a
// nameless one with id B give "A; B". A missing, non-array or empty list gives "не найдены".
std::string printerNames(const base::Json* printers) {
    std::string out;
    if (printers && printers->is_array())
        for (const auto& p : *printers) {
            std::string name = textOf(p, "name");
            if (name.empty()) name = textOf(p, "id");
            out += (out.empty() ? "" : "; ") + name;
        }
    return out.empty() ? "не найдены" : out;
}

std::string orNone(const std::string& text) { return text.empty() ? "нет" : text; }

// Reports from what is on disk and from systemd, without asking the service itself. It answers 0
// in each case, since a service that is absent or has never run is a valid thing to report.
int status() {
    core::Config cfg = serviceConfig();
    printLine("Служба: " + serviceState());
    printLine(cfg.paired() ? "Привязка: есть" : "Привязка: нет — sudo Tolvane service pair КОД");
    auto text = base::readFile(core::dataFile(core::kServiceStateFile));
    // A file that could not be read becomes a default result, which the next check handles
    // together with broken JSON and a document that is not an object.
    auto parsed = text ? base::parseJson(*text) : base::Result<base::Json>();
    if (!parsed || !parsed->is_object()) {
        printLine("Связь с сервером: нет сведений — служба ещё не работала");
        return 0;
    }
    const base::Json& doc = *parsed;
    // The window's own line: "Связь с сервером есть." and the like.
    if (std::string conn = textOf(doc, "conn"); cfg.paired() && !conn.empty()) printLine(conn);
    printLine("Принтеры: " + printerNames(base::member(doc, "printers")));
    printLine("Последняя этикетка: " + orNone(textOf(doc, "lastPrint")));
    printLine("Последний сбой: " + orNone(textOf(doc, "warning")));
    return 0;
}

// The unit is disabled while its file still exists, because systemd needs the file to find and
// stop it. The files go next, and the reloads then make systemd and udev forget them. With no unit
// file there is nothing to do, and the answer is 0.
int uninstall() {
    if (!base::pathExists(unitPath())) {
        printLine("Служба Tolvane не установлена.");
        return 0;
    }
    if (base::Error e = runSystemTool("systemctl", {"disable", "--now", kUnitName}))
        return core::commandFailed("служба не остановлена: %v", e);
    // A file that is already gone is the wanted result, so ENOENT is not a failure.
    for (const std::string& path : {unitPath(), udevRulePath()})
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return core::commandFailed("служба остановлена, но %s не удалён: %s", path, std::strerror(errno));
    // Only logged: by now the service is stopped and its files are removed.
    if (base::Error e = runSystemTool("systemctl", {"daemon-reload"}))
        base::logf("служба: systemd не перечитал службы: %v", e);
    reloadUdev();
    printLine("Служба Tolvane остановлена и удалена. Её данные остались в " + core::serviceDataDir() +
              " — удалите папку, если они больше не нужны.");
    return 0;
}

// ExecStopPost= of the unit, run by the previous bundle's program with
// systemd's account of how the service's run ended.
int stopped(const core::Config& cfg) {
    // getenv answers null for an unset variable, from which a std::string must not be made; here
    // unset and empty mean the same.
    auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    // Nothing is rolled back outside service mode, without a result from systemd, or after a run
    // that ended well.
    if (!core::serviceMode() || env("SERVICE_RESULT").empty() || env("SERVICE_RESULT") == "success") return 0;
    const std::string code = env("EXIT_CODE");
    // EXIT_STATUS is a number after a normal exit and a signal name otherwise: exited with 1 gives
    // "exit status 1", killed by KILL gives "signal: KILL (killed)".
    const std::string ended = code == "exited" ? "exit status " + env("EXIT_STATUS")
                                               : "signal: " + env("EXIT_STATUS") + " (" + code + ")";
    update::rollBackUnstarted(cfg, ended);
    return 0;
}

}  // namespace

// Unknown words and wrong argument counts are answered before the root check, so the usage can be
// seen without sudo.
int serviceCommand(core::Config& cfg, const core::Args& rest) {
    if (rest.empty()) return core::commandFailed("%s", kUsage);
    const std::string& word = rest[0];
    // The unit's own step, run as the service's user: not one for people.
    if (word == kStoppedWord && rest.size() == 1) return stopped(cfg);
    const bool known = word == "install" || word == "pair" || word == "status" || word == "uninstall";
    if (!known)
        return core::commandFailed(
            "неизвестная команда службы %q; есть install, pair КОД, status и uninstall", word);
    // The count includes the word itself, so pair with its code makes 2.
    const size_t wanted = word == "pair" ? 2 : 1;
    if (rest.size() != wanted) return core::commandFailed("%s", kUsage);
    if (!runsAsRoot()) return needsRoot(word);
    if (word == "install") return install();
    if (word == "pair") return pair(rest[1]);
    if (word == "status") return status();
    // What is left after the known check is uninstall. A word added to that check needs its own
    // branch above, or it would land here.
    return uninstall();
}

}  // namespace service
