/*
 * Explains why a direct USB printer can or can't be opened. The printer is looked up in the
 * current USB list, the native layer is asked once, and its status together with the driver name
 * selects one finding. The helpers then add what the system knows: node permissions, group,
 * installed rule or the process holding the node. The raw answer goes into each finding made after
 * the query, as evidence for support.
 */
#include "doctor/usb_check.h"

#include <sys/stat.h>

#include "base/format.h"
#include "doctor/device_check.h"
#include "native/bridge.h"
#include "printers/usb.h"

namespace doctor {
namespace {

const char* const kAccess = "доступ к USB-принтеру";

// One reply of the native layer. An empty node or driver means that it named none.
struct Answer {
    uint32_t status = 0;
    std::string node, driver;
};

Answer askNative(const printers::usbIface& iface) {
    char node[64] = {}, driver[64] = {};
    auto status =
        static_cast<uint32_t>(zt_usb_check(iface.VID, iface.PID, iface.Num, iface.Location, node, driver));
    // Ends both buffers whatever the native call wrote, so that building the strings can't run
    // past 64 bytes.
    node[63] = driver[63] = 0;
    return {status, node, driver};
}

std::string evidence(const Answer& a) {
    return base::format("zt_usb_check 0x%08x, узел %s, драйвер %s", a.status, a.node.empty() ? "-" : a.node,
                        a.driver.empty() ? "-" : a.driver);
}

// The udev rule of the kit gives the user at the seat access; without it,
// the group that owns the node decides.
Finding noPermission(const std::string& id, const Answer& a) {
    struct stat st {};
    const bool known = !a.node.empty() && ::stat(a.node.c_str(), &st) == 0;
    // A node that can't be examined, or one owned by group 0, leads to the advice to join lp:
    // nobody should be told to join root's group.
    const std::string group = known && st.st_gid != 0 ? groupName(st.st_gid) : "lp";
    const std::string rule = installedRule();
    const std::string why =
        rule.empty()
            ? base::format(
                  "правило udev из комплекта агента не установлено, а пользователь "
                  "%s не в группе %s",
                  userName(), group)
            : base::format("правило %s есть, но пользователь %s не в группе %s", rule, userName(), group);
    // The mask drops the file type and keeps the permission bits, so a device node of mode 020600
    // shows as 0600. The real group is named here, even where the advice says lp.
    const std::string mode =
        known ? base::format("; режим %04o, группа %s", st.st_mode & 07777, groupName(st.st_gid)) : "";
    return fault(id, kAccess, base::format("Нет доступа к USB-принтеру %s: %s", a.node, why),
                 base::format("Установите правило: sudo install -m 0644 60-tolvane-usb-printers.rules "
                              "/etc/udev/rules.d/ (см. packaging/udev/README.md) и переподключите принтер, "
                              "или sudo usermod -aG %s %s и войдите заново",
                              group, userName()),
                 evidence(a) + mode);
}

Finding heldByUsblp(const std::string& id, const Answer& a) {
    // Without a known node the advice falls back to the general form of the path, as there is no
    // exact ID to offer.
    const std::string instead =
        a.node.empty() ? "файл устройства /dev/usb/lp…" : base::format("«dev:%s»", a.node);
    return warning(
        id, kAccess,
        "Принтер занят драйвером ядра usblp: агент отнимет его на время печати, а другие "
        "программы в это время его потеряют",
        base::format("Печатайте на этот же принтер как на файл устройства: выберите в агенте %s", instead),
        evidence(a));
}

Finding heldByProgram(const std::string& id, const Answer& a) {
    // No holder is found when the node is unknown or when /proc doesn't let this user read the
    // other process's descriptors, so the advice then has to stay general.
    auto holder = nodeHolder(a.node);
    if (!holder)
        return fault(id, kAccess, "Принтер занят другой программой на этом компьютере",
                     "Закройте другие программы печати и службу ipp-usb (sudo systemctl stop ipp-usb)",
                     evidence(a));
    const std::string who = base::format("%s (PID %d)", holder->name, holder->pid);
    std::string fix = base::format("Закройте программу %s", holder->name);
    // A service has to be disabled, since one that is merely closed can come back; this replaces
    // the general advice.
    if (holder->name == "ipp-usb")
        fix = "Отключите службу ipp-usb: sudo systemctl disable --now ipp-usb, затем переподключите принтер";
    // The agent holds the interface only while it writes a label.
    if (holder->name == "Tolvane")
        fix = "Если агент сейчас печатает, дождитесь конца печати; иначе закройте лишнюю копию агента";
    return fault(id, kAccess, "Принтер занят другой программой: " + who, fix,
                 evidence(a) + base::format("; /proc/%d держит %s", holder->pid, a.node));
}

}  // namespace

std::vector<Finding> checkUsb(const std::string& id, std::string_view idRest) {
    auto iface = printers::usbFind(printers::listUSB(), idRest);
    // Must come before the native query, which needs the vendor, product, interface number and
    // location from the list entry.
    if (!iface)
        return {fault(id, kAccess, "USB-принтер не найден: отключён, выключен или подключён в другое гнездо",
                      "Подключите принтер кабелем USB, включите его и обновите список принтеров",
                      "zt_list: интерфейса с таким ID нет")};
    Answer a = askNative(*iface);
    if (a.status == 0) return {passed(id, kAccess, evidence(a) + ": интерфейс открывается")};
    if (a.status == ZT_USB_NOT_PERMITTED) return {noPermission(id, a)};
    // The order matters for a busy interface: usblp gets its own advice, an empty driver or usbfs
    // means that a program has claimed it, and any other driver falls through to the general
    // kernel driver message.
    if (a.status == ZT_USB_EXCLUSIVE_ACCESS && a.driver == "usblp") return {heldByUsblp(id, a)};
    if (a.status == ZT_USB_EXCLUSIVE_ACCESS && (a.driver.empty() || a.driver == "usbfs"))
        return {heldByProgram(id, a)};
    if (a.status == ZT_USB_EXCLUSIVE_ACCESS)
        return {fault(id, kAccess, base::format("Принтер занят драйвером ядра %s", a.driver),
                      "Переподключите принтер; если не поможет, напишите в поддержку", evidence(a))};
    // Any status not handled above is put into words by printing's own error text.
    base::Error err = printers::usbError(a.status, "open", 0, 0);
    return {fault(id, kAccess, err.text(), "Переподключите принтер кабелем USB и включите его", evidence(a))};
}

}  // namespace doctor
