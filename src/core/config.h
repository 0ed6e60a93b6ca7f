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
// Token and Device are guarded by the process-wide credentials lock; Server,
// Network and Baud are fixed after loading; Settings changes only under the
// app lock. The backup folder is read by the backup loop while the window
// may change it, so it has a small lock of its own.
class Config {
public:
    std::string Server;
    std::optional<std::vector<std::string>> Network;  // absent is written as null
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

    // Writes the record to "config.json" with writeFileAtomic.
    base::Error save() const;
    // The file's bytes: two-blank indentation, no final newline.
    std::string encode() const;

    friend bool decode(const base::Json& v, Config& out);

private:
    std::string m_token;
    std::string m_device;
    std::string m_backupDir;
};

// Defaults, then the file over them, then ZENTREL_SERVER; never fails.
Config loadConfig();

// Moves the files of the earlier versions' folder once; only logs failures.
void migrateSettings();

}  // namespace core
