/*
 * Judges a printer behind a device path by what the filesystem says of it: stat first, then the
 * file type, then write access. The first step that fails ends the examination, so the answer
 * holds exactly one finding whatever the outcome. Once stat has succeeded, the mode and owner it
 * gave serve as evidence for the later outcomes.
 */
#include "doctor/device_check.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/format.h"

namespace doctor {
namespace {

const char* const kDevice = "файл устройства";

// Character devices have no branch because checkDevice asks only after S_ISCHR has failed.
// Symlinks cannot show up either, since stat follows them.
const char* fileKind(mode_t mode) {
    if (S_ISREG(mode)) return "обычный файл";
    if (S_ISFIFO(mode)) return "именованный канал";
    if (S_ISDIR(mode)) return "папка";
    if (S_ISSOCK(mode)) return "сокет";
    if (S_ISBLK(mode)) return "блочное устройство";
    return "не устройство";
}

std::string errnoText(const char* call, int err) {
    return base::format("%s: errno %d (%s)", call, err, std::strerror(err));
}

}  // namespace

// getgrgid points into storage that a later lookup may overwrite, so the name is copied into the
// returned string at once.
std::string groupName(unsigned gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

std::string userName() {
    if (const passwd* p = ::getpwuid(::getuid())) return p->pw_name;
    return std::to_string(::getuid());
}

std::vector<Finding> checkDevice(const printers::PrinterInfo& p) {
    const std::string& path = p.Name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // Saved first, because building the texts below may overwrite errno.
        int err = errno;
        if (err == ENOENT)
            return {fault(p.ID, kDevice,
                          base::format("Файла устройства %s нет: принтер отключён или выключен", path),
                          "Подключите принтер кабелем USB и включите его, затем обновите список принтеров",
                          errnoText("stat", err))};
        return {fault(p.ID, kDevice,
                      base::format("Файл устройства %s недоступен: %s", path, std::strerror(err)),
                      "Подключите принтер заново и обновите список принтеров", errnoText("stat", err))};
    }
    // The mask drops the file type bits: st_mode 020660 is shown as 0660.
    const std::string mode =
        base::format("режим %04o, владелец %d:%s", st.st_mode & 07777, st.st_uid, groupName(st.st_gid));
    if (!S_ISCHR(st.st_mode))
        return {fault(p.ID, kDevice,
                      base::format("%s — %s, а не устройство принтера: печатать в него нельзя", path,
                                   fileKind(st.st_mode)),
                      "Выберите принтер заново из списка: печать идёт только в устройства вроде /dev/usb/lp0",
                      mode)};
    // access() decides by the real user ID, the one userName() also uses, and counts supplementary
    // groups, which the mode bits alone would not tell.
    if (::access(path.c_str(), W_OK) != 0) {
        int err = errno;
        const std::string group = groupName(st.st_gid);
        return {fault(p.ID, kDevice,
                      base::format("Нет права записи в %s: устройство принадлежит группе %s", path, group),
                      base::format("Добавьте пользователя в группу %s (sudo usermod -aG %s %s) и войдите в "
                                   "систему заново",
                                   group, group, userName()),
                      mode + "; " + errnoText("access", err))};
    }
    return {passed(p.ID, kDevice, mode + "; запись разрешена")};
}

}  // namespace doctor
