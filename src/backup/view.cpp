/*
 * Builds the JSON for the window's backup block from a state record, a folder and a busy flag. It
 * reads no backup files, so the caller chooses the record.
 */
#include "backup/view.h"

#include <ctime>

#include "base/format.h"
#include "core/data_dir.h"

namespace backup {
namespace {

std::string statusLine(const backupState& s) {
    const std::string when = shownWhen(s.When);
    // Tested before the name, because a record can hold both an error and an earlier archive's
    // name.
    if (!s.Error.empty()) return "Не получилось " + when + ": " + s.Error + ". Попробую ещё раз сам.";
    if (!s.Name.empty()) return "Последняя копия " + when + ": " + s.Name + ".";
    return "Первая копия появится после ночного архива.";
}

}  // namespace

std::string homeShort(const std::string& folder) {
    std::string home = core::homeDir();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // The slash after home matters: for home "/home/u", "/home/u/a" becomes "~/a" while
    // "/home/ux/a" stays whole, as does home itself.
    if (home.empty() || home == "/" || !folder.starts_with(home + "/")) return folder;
    return "~/" + folder.substr(home.size() + 1);
}

std::string shownWhen(int64_t unixSeconds) {
    if (unixSeconds == 0) return "";
    std::time_t secs = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&secs, &local);
    // tm_mon counts from 0, so March is 2 and prints as 03.
    return base::format("%02d.%02d в %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                        local.tm_min);
}

base::OrderedJson backupView(const backupState& s, const std::string& folder, bool busy) {
    base::OrderedJson j = base::OrderedJson::object();
    j["on"] = true;
    j["dir"] = "Папка: " + homeShort(folder);
    j["status"] = statusLine(s);
    j["busy"] = busy;
    return j;
}

}  // namespace backup
