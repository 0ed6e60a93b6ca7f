/*
 * Turns the status number and error text of the native zt_autostart call into results, user texts
 * and the start-up decision. The item is read and changed through autostart(), with action 0 to
 * read, 1 to register and 2 to remove. ensureAutostart reads first and registers only a missing
 * item or one whose program is gone, so an item the user switched off is reported and not
 * overridden.
 */
#include "install/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/log.h"
#include "install/places.h"
#include "native/bridge.h"

namespace install {
namespace {

// Exactly "1" counts; unset, empty or "yes" is off.
bool switchedOn(const char* variable) {
    const char* v = std::getenv(variable);
    return v && std::string_view(v) == "1";
}

}  // namespace

// The text in buf is used only for a negative status; the zeroed buffer makes a failure without
// text an empty string.
AutostartResult autostart(int action) {
    char buf[512] = {};
    int status = zt_autostart(action, buf, sizeof buf);
    if (status < 0) return {status, base::Error(buf)};
    return {status, {}};
}

std::string statusText(int status) {
    switch (status) {
        case 0:
            return "не включён";
        case 1:
            return "включён";
        case 2:
            return "ждёт разрешения в настройках автозапуска рабочего стола";
        case 3:
            return "программа не найдена";
        default:
            return "";
    }
}

base::Result<std::string> installAutostart() {
    AutostartResult r = autostart(1);
    if (r.error) return base::fail(r.error);
    // The call itself succeeded here, but the user's switch still stands, so the command must not
    // report success.
    if (r.status == 2) return base::fail("выключен в настройках автозапуска рабочего стола");
    return "«" + autostartEntry() + "»";
}

void removeLegacyAgent(const std::string& entry) {
    // A missing entry counts as done, and another failure is only logged, so removeAutostart still
    // goes on to the current item.
    if (!entry.empty() && ::unlink(entry.c_str()) != 0 && errno != ENOENT)
        base::logf("автозапуск: не удалось удалить %s: %s", entry, std::strerror(errno));
}

base::Error removeAutostart() {
    removeLegacyAgent(plistPath());
    return autostart(2).error;
}

void ensureAutostart(const std::function<void(const std::string&)>& setNote) {
    ensureAutostart(selfBundle(), setNote);
}

void ensureAutostart(const Bundle& self, const std::function<void(const std::string&)>& setNote) {
    if (!self.inBundle || notInstalled(self.path)) return;
    if (switchedOn("ZENTREL_NO_AUTOSTART")) return;
    AutostartResult r = autostart(0);
    // A failed read (-1) neither registers nor sets a note.
    if (r.error.ok() && (r.status == 0 || r.status == 3)) {
        r = autostart(1);
        base::logf("автозапуск: включаю, состояние %d, %v", r.status, r.error);
    }
    // r now holds the registration's answer if there was one, otherwise the first reading.
    if (r.status == 2) setNote(kSwitchedOffNote);
}

}  // namespace install
