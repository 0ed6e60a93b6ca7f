// The login item: status, registering and removing it, and the check that
// every desktop start makes.
#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "install/location.h"

namespace install {

struct AutostartResult {
    int status = 0;  // 0 none, 1 on, 2 switched off by the user, 3 program missing; -1 failed
    base::Error error;
};

AutostartResult autostart(int action);
// "включён", ... ; "" for a value outside the four.
std::string statusText(int status);
// The place text on success.
base::Result<std::string> installAutostart();
// The earlier version's entry first, then ours.
base::Error removeAutostart();
// Unlinks the earlier version's login entry (never follows it); none there is fine.
void removeLegacyAgent(const std::string& entry);

// The start-up check: registers a missing item of an installed bundle and
// reports a switched-off one through setNote. ZENTREL_NO_AUTOSTART=1 leaves
// the item alone.
void ensureAutostart(const std::function<void(const std::string&)>& setNote);
void ensureAutostart(const Bundle& self, const std::function<void(const std::string&)>& setNote);

inline constexpr const char* kSwitchedOffNote =
    "Автозапуск выключен: настройки автозапуска рабочего стола. Включите там Tolvane, иначе после "
    "перезагрузки печать не пойдёт.";

}  // namespace install
