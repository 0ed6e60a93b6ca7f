// The configuration record kept in "config.json" in the data folder.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace core {

struct LabelSize {
    double W = 0, H = 0, Gap = 0;  // millimetres
    bool operator==(const LabelSize&) const = default;
};
bool decode(const base::Json& v, LabelSize& out);
base::OrderedJson toJson(const LabelSize& s);

// One record is loaded at start and shared for the life of the process.
// Token and Device are guarded by the process-wide credentials lock; Server
// and Baud are fixed after loading; Settings changes only under the app
// lock. The backup folder and the network list are read by background loops
// while the window or the seller's commands change them, so each has a
// small lock of its own.
class Config {
public:
    using NetworkList = std::optional<std::vector<std::string>>;  // absent is written as null

    std::string Server;
    int Baud = 9600;
    std::map<std::string, LabelSize> Settings;

    Config();
    Config(const Config& other);
    Config& operator=(const Config& other);

    std::string token() const;
    std::string device() const;
    bool paired() const { return !token().empty(); }
    void setAuth(const std::string& token, const std::string& device);
    // "backup_dir": the chosen folder, "" for the default.
    std::string backupDir() const;
    void setBackupDir(std::string dir);
    // "network": the hand-entered network printers, in file order.
    NetworkList network() const;
    void setNetwork(NetworkList list);
    // The list "config.json" holds now, when that differs from what this
    // record last read or wrote there (another process edited it); nullopt
    // when it is the same, or when the record never came from the file.
    std::optional<NetworkList> networkChangedInFile() const;
    // Takes that list as this record's; true when there was one to take.
    bool takeNetworkFromFile();

    // Writes the record to "config.json" with writeFileAtomic.
    base::Error save() const;
    // The file's bytes: two-blank indentation, no final newline.
    std::string encode() const;

    friend bool decode(const base::Json& v, Config& out);
    friend Config loadConfig();

private:
    std::string m_token;
    std::string m_device;
    std::string m_backupDir;
    // Mutable: a save takes the list another process wrote meanwhile.
    mutable NetworkList m_network;
    // The file's list when this record (or the one it copies) last read or
    // wrote it; unset for a record that was never loaded.
    mutable std::optional<NetworkList> m_networkInFile;
};

// Defaults, then the file over them, then ZENTREL_SERVER; never fails.
Config loadConfig();

// Moves the files of the earlier versions' folder once; only logs failures.
void migrateSettings();

}  // namespace core
