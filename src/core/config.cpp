/*
 * Keeps one settings record in memory and in step with its JSON file. loadConfig lays the file
 * over the defaults and the environment over both, and remembers the network list it saw; save
 * compares the file with that remembered list before it writes, so an outside edit survives. The
 * credentials, the backup folder and the network list sit behind three process-wide locks. These
 * are not recursive, so no method calls a locking accessor while it holds the same lock.
 */
#include "core/config.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "base/files.h"
#include "base/json_keys.h"
#include "base/log.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace core {
namespace {

// One lock serves all records, so copying between two of them never needs two locks in a set
// order. The static is built on first use, which C++ makes thread-safe.
std::shared_mutex& credentialsLock() {
    static std::shared_mutex mu;
    return mu;
}

std::mutex& backupDirLock() {
    static std::mutex mu;
    return mu;
}

std::mutex& networkLock() {
    static std::mutex mu;
    return mu;
}

// The network list of the file as it is now; nullopt when the file cannot
// be read or parsed (then it is not taken as a change).
std::optional<Config::NetworkList> fileNetwork() {
    auto text = readOwnFile(configPath());
    if (!text) return Config::NetworkList{};
    auto parsed = base::parseJson(*text);
    if (!parsed) return std::nullopt;
    // A whole record is decoded so the list follows the same rules as in loadConfig: a missing or
    // null member stays null, while [] becomes an empty list. network() takes the network lock, so
    // the caller must not hold it.
    Config fromFile;
    (void)decode(*parsed, fromFile);
    return fromFile.network();
}

}  // namespace

constexpr auto kLabelSizeKeys =
    base::jsonKeys(base::jsonKey("w", &LabelSize::W), base::jsonKey("h", &LabelSize::H),
                   base::jsonKey("gap", &LabelSize::Gap));

bool decode(const base::Json& v, LabelSize& out) { return base::decodeKeys(v, out, kLabelSizeKeys); }

base::OrderedJson toJson(const LabelSize& s) { return base::encodeKeys(s, kLabelSizeKeys); }

Config::Config() : Server(kDefaultServer) {}

Config::Config(const Config& other)
    : Server(other.Server),
      Baud(other.Baud),
      Settings(other.Settings),
      m_backupDir(other.backupDir()),
      m_network(other.network()) {
    {
        std::lock_guard lock(networkLock());
        m_networkInFile = other.m_networkInFile;
    }
    std::shared_lock lock(credentialsLock());
    m_token = other.m_token;
    m_device = other.m_device;
}

Config& Config::operator=(const Config& other) {
    if (this == &other) return *this;
    Server = other.Server;
    Baud = other.Baud;
    Settings = other.Settings;
    setBackupDir(other.backupDir());
    setNetwork(other.network());
    {
        std::lock_guard lock(networkLock());
        m_networkInFile = other.m_networkInFile;
    }
    std::string token = other.token(), device = other.device();
    setAuth(token, device);
    return *this;
}

std::string Config::token() const {
    std::shared_lock lock(credentialsLock());
    return m_token;
}

std::string Config::device() const {
    std::shared_lock lock(credentialsLock());
    return m_device;
}

void Config::setAuth(const std::string& token, const std::string& device) {
    // Both values change under one exclusive lock, so a reader that holds the shared lock across
    // both, as encode does, never pairs a token with another device.
    std::unique_lock lock(credentialsLock());
    m_token = token;
    m_device = device;
}

std::string Config::backupDir() const {
    std::lock_guard lock(backupDirLock());
    return m_backupDir;
}

void Config::setBackupDir(std::string dir) {
    std::lock_guard lock(backupDirLock());
    m_backupDir = std::move(dir);
}

Config::NetworkList Config::network() const {
    std::lock_guard lock(networkLock());
    return m_network;
}

void Config::setNetwork(NetworkList list) {
    std::lock_guard lock(networkLock());
    m_network = std::move(list);
}

std::optional<Config::NetworkList> Config::networkChangedInFile() const {
    std::optional<NetworkList> seen;
    {
        std::lock_guard lock(networkLock());
        // Copied out so the lock is free before fileNetwork, which takes it again; holding it
        // there would deadlock.
        seen = m_networkInFile;
    }
    if (!seen) return std::nullopt;
    auto now = fileNetwork();
    // A file that does not parse counts as unchanged. Null and an empty list compare as different,
    // so going from null to [] is reported.
    if (!now || *now == *seen) return std::nullopt;
    return now;
}

bool Config::takeNetworkFromFile() {
    auto edited = networkChangedInFile();
    if (!edited) return false;
    std::lock_guard lock(networkLock());
    m_network = *edited;
    // With both fields equal to the file's list, the next networkChangedInFile finds nothing new.
    m_networkInFile = std::move(*edited);
    return true;
}

std::string Config::encode() const {
    base::OrderedJson j = base::OrderedJson::object();
    j["server"] = Server;
    {
        std::shared_lock lock(credentialsLock());
        j["token"] = m_token;
        j["device"] = m_device;
    }
    const NetworkList list = network();
    j["network"] = list ? base::OrderedJson(*list) : base::OrderedJson(nullptr);
    j["baud"] = Baud;
    if (!Settings.empty()) {
        base::OrderedJson settings = base::OrderedJson::object();
        for (const auto& [id, size] : Settings) settings[id] = toJson(size);
        j["settings"] = settings;
    }
    if (std::string dir = backupDir(); !dir.empty()) j["backup_dir"] = dir;
    return base::writeJsonIndented(j);
}

base::Error Config::save() const {
    if (base::Error e = base::mkdirAll(appDir(), 0700)) return e;
    // Encoded under the file's lock: the save that writes last holds the newest record.
    const std::string path = configPath();
    auto lock = base::lockFile(path);
    // The seller's commands edit the network list of the file while this
    // record lives on: their edit is kept, not overwritten with the older list.
    if (auto edited = networkChangedInFile()) {
        // With [A] remembered, [A, B] in the file and [A] in memory, the record takes [A, B] and
        // encode then writes it. If memory was changed too, the file's list still wins.
        std::lock_guard adopt(networkLock());
        m_network = std::move(*edited);
    }
    const NetworkList written = network();
    if (base::Error e = base::writeFileAtomic(path, encode(), 0600)) return e;
    std::lock_guard seen(networkLock());
    // Reached only after a successful write, so a failed save keeps the old point of comparison. A
    // record that was never loaded stays unset and goes on writing its own list.
    if (m_networkInFile) m_networkInFile = written;
    return {};
}

bool decode(const base::Json& v, Config& out) {
    std::vector<std::string> network;
    const base::Json* networkMember = base::member(v, "network");
    bool ok = base::JsonFields(v)
                  .field("server", out.Server)
                  .field("token", out.m_token)
                  .field("device", out.m_device)
                  .field("network", network)
                  .field("baud", out.Baud)
                  .field("settings", out.Settings)
                  .field("backup_dir", out.m_backupDir)
                  .ok();
    // Stored only for an array, so a missing or null member leaves the list of out as it was
    // instead of turning it into an empty one.
    if (networkMember && networkMember->is_array()) out.setNetwork(network);
    return ok;
}

Config loadConfig() {
    Config cfg;
    if (auto text = readOwnFile(configPath())) {
        if (auto parsed = base::parseJson(*text)) (void)decode(*parsed, cfg);
    }
    // Set even when there was no file: the remembered list is then null, not unset, so a list
    // added to the file later counts as a change.
    cfg.m_networkInFile = cfg.network();
    // An empty variable is ignored. Slashes are trimmed after this choice, so the file's value and
    // the variable's are treated alike.
    if (const char* server = std::getenv("ZENTREL_SERVER"); server && *server) cfg.Server = server;
    while (!cfg.Server.empty() && cfg.Server.back() == '/') cfg.Server.pop_back();
    return cfg;
}

void migrateSettings() {
    // The service never had a folder of earlier versions.
    if (serviceMode() || base::pathExists(configPath())) return;
    std::string old = oldAppDir();
    if (!base::pathExists(base::joinPath(old, "config.json"))) return;
    if (base::Error e = base::mkdirAll(appDir(), 0700)) {
        base::logf("папка настроек не создана: %v", e);
        return;
    }
    // config.json goes last, so an interrupted move is tried again next start.
    for (const char* name : {"printed.log", "flip.json", "config.json"}) {
        std::string from = base::joinPath(old, name);
        if (!base::pathExists(from)) continue;
        // Returning here leaves config.json absent, so the check at the top does not stop the next
        // attempt, which copies the earlier files again.
        if (base::Error e = base::copyFile(from, dataFile(name))) {
            base::logf("перенос %s из %s: %v", name, old, e);
            return;
        }
    }
    base::logf("привязка и журнал печати перенесены из %s", old);
}

}  // namespace core
