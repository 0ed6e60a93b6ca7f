/*
 * Keeps a JSON table of version to Unix time of its last failure. A mark reads the whole table,
 * sets one entry and replaces the file atomically; a query compares the entry's age with a day.
 */
#include "update/failed.h"

#include <cstdint>
#include <map>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "core/own_files.h"
#include "update/paths.h"

namespace update {
namespace {

constexpr int64_t kSkipSeconds = 24 * 3600;

using FailedTable = std::map<std::string, int64_t>;

FailedTable readTable() {
    FailedTable table;
    auto text = core::readOwnFile(failedPath());
    // A missing or broken file gives an empty table, so no version is skipped.
    if (!text || base::decodeText(*text, table)) return {};
    return table;
}

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(base::now().time_since_epoch()).count();
}

}  // namespace

bool recentlyFailed(const std::string& version) {
    FailedTable table = readTable();
    auto it = table.find(version);
    // An unknown version gets time 0, far more than 86400 s ago, hence not recent.
    int64_t at = it == table.end() ? 0 : it->second;
    return unixNow() - at < kSkipSeconds;
}

void markFailed(const std::string& version) {
    FailedTable table = readTable();
    table[version] = unixNow();
    base::OrderedJson j = base::OrderedJson::object();
    for (const auto& [v, at] : table) j[v] = at;
    (void)base::mkdirAll(base::dirName(failedPath()));
    (void)base::writeFileAtomic(failedPath(), base::writeJson(j), 0600);
}

}  // namespace update
