/*
 * Finds USB printers through the native bridge, names them and writes jobs to them. Records from
 * zt_list become usbIface values, which usbPrinters filters to one interface per device; discovery
 * and lookup both go through that filter, so they agree on the IDs usbID builds. printUSB looks
 * the ID up in a fresh list, then pulls pieces one by one and hands each to writeUSB. A
 * UsbProgress shared by the pieces of a job feeds both the final status and the byte counts in
 * usbError's messages.
 */
#include "printers/usb.h"

#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "base/format.h"
#include "base/strings.h"
#include "native/bridge.h"

namespace printers {

namespace {

constexpr int32_t kListCapacity = 256;
constexpr int32_t kWriteTimeoutMs = 30000;

// A field that fills all 128 bytes may have no terminator, so the size check comes before the
// read.
std::string fieldText(const char (&field)[128]) {
    size_t n = 0;
    while (n < sizeof field && field[n] != 0) ++n;
    return std::string(field, n);
}

usbIface fromRecord(const zt_usb_iface& r) {
    return usbIface{
        r.vid,     r.pid, r.cls, r.num, fieldText(r.serial), fieldText(r.vendor), fieldText(r.product),
        r.location};
}

// The empty serial makes usbID use the location, "@08400000". Only discoverUSB adds this
// interface; printUSB reads listUSB alone and does not find it.
usbIface testInterface(std::string product) {
    return usbIface{0x1FC9, 0x2016, 255, 0, "", "", std::move(product), 0x08400000};
}

// Tries the product, the vendor string, the table's maker and finally the IDs, so the name is
// never empty.
std::string usbName(const usbIface& iface) {
    std::string name(base::trimSpace(iface.Product));
    if (name.empty()) name = base::trimSpace(iface.Vendor);
    if (name.empty()) name = usbMaker(iface.VID);
    if (name.empty()) name = base::format("%04X:%04X", iface.VID, iface.PID);
    return name;
}

std::string progressSuffix(int64_t written, int64_t total) {
    if (written <= 0) return "";
    return base::format(" (ушло %d из %d байт — принтер может ждать остаток: выключите и включите его)",
                        written, total);
}

struct UsbProgress {
    int64_t written = 0;  // bytes the printer took from earlier pieces
};

base::Error writeUSB(const usbIface& iface, std::vector<uint8_t>& piece, UsbProgress& progress) {
    int32_t written = 0;
    char step[64] = {};
    auto status =
        static_cast<uint32_t>(zt_write(iface.VID, iface.PID, iface.Num, iface.Location, piece.data(),
                                       static_cast<int32_t>(piece.size()), kWriteTimeoutMs, &written, step));
    // Guarantees a terminator before step is read as text.
    step[sizeof step - 1] = 0;
    // Taken before progress moves on, so the message adds this piece once: if 20000 bytes went
    // earlier and 5000 of the next 20000 go now, it says 25000 of 40000.
    const int64_t sent = progress.written;
    progress.written += status == 0 ? static_cast<int64_t>(piece.size()) : written;
    if (status == 0) return {};
    return usbError(status, step, sent + written, sent + static_cast<int64_t>(piece.size()));
}

}  // namespace

std::vector<usbIface> listUSB() {
    std::vector<zt_usb_iface> records(kListCapacity);
    int32_t n = zt_list(records.data(), kListCapacity);
    std::vector<usbIface> list;
    // Bounded by the capacity as well as n; a zero or negative n gives an empty list.
    for (int32_t i = 0; i < n && i < kListCapacity; ++i) list.push_back(fromRecord(records[i]));
    return list;
}

std::vector<usbIface> usbPrinters(const std::vector<usbIface>& list) {
    std::vector<usbIface> kept;
    std::set<std::string> seen;
    for (const auto& iface : list) {
        if (!usbIsPrinter(iface)) continue;
        // Num is left out of the key, so a second printer interface of the same device is dropped
        // and the first in the list wins.
        auto key = base::format("%04x:%04x:%s:%08x", iface.VID, iface.PID, iface.Serial, iface.Location);
        if (seen.insert(key).second) kept.push_back(iface);
    }
    return kept;
}

std::string usbID(const usbIface& iface) {
    // The location is used only when the device has no serial, so an ID with a serial stays the
    // same in another socket.
    std::string where = iface.Serial.empty() ? base::format("@%08x", iface.Location) : iface.Serial;
    auto id = base::format("VID_%04X&PID_%04X#%s", iface.VID, iface.PID, where);
    if (iface.Num != 0) id += base::format("/%d", iface.Num);
    return id;
}

std::string usbTitle(const usbIface& iface) {
    const char* kind = usbVendorName(iface.VID) ? "Термопринтер" : "Принтер";
    return base::format("%s %s (USB)", kind, usbName(iface));
}

std::vector<PrinterInfo> discoverUSB() {
    auto list = listUSB();
    const char* test = std::getenv("ZENTREL_TEST_USB");
    if (test != nullptr && *test != 0) list.push_back(testInterface(test));

    std::vector<PrinterInfo> found;
    std::map<std::string, int> titles;
    for (const auto& iface : usbPrinters(list)) {
        auto title = usbTitle(iface);
        int count = ++titles[title];
        auto name = count == 1 ? title : base::format("%s %d", title, count);
        found.push_back(PrinterInfo{"usb:" + usbID(iface), "usb", name});
    }
    return found;
}

std::optional<usbIface> usbFind(const std::vector<usbIface>& list, std::string_view idRest) {
    for (const auto& iface : usbPrinters(list))
        if (base::equalFold(usbID(iface), idRest)) return iface;
    return std::nullopt;
}

PrintResult printUSB(std::string_view idRest, std::string_view bytes) {
    return printUSB(idRest, onePiece(bytes));
}

PrintResult printUSB(std::string_view idRest, const NextPiece& next) {
    auto iface = usbFind(listUSB(), idRest);
    if (!iface)
        return {"", base::Error("USB-принтер не найден: отключён, выключен или подключён в другое гнездо")};
    UsbProgress progress;
    std::vector<uint8_t> piece;
    std::string made;
    while (true) {
        auto more = next(made);
        // Pieces written before this error have already gone to the printer.
        if (!more) return {"", more.error()};
        if (!*more) break;
        // The bridge counts in 32 bits; a larger piece would be cut short without a word.
        if (made.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return {"", base::Error("Задание слишком велико для USB-принтера")};
        // Empty pieces cause no zt_write; a job of nothing else ends as "printed (usb 0 bytes)".
        if (made.empty()) continue;
        // The native side gets its own copy, freed as soon as the job ends.
        piece.assign(made.begin(), made.end());
        if (base::Error err = writeUSB(*iface, piece, progress)) return {"", err};
    }
    return {base::format("printed (usb %d bytes)", progress.written), {}};
}

// The order of the checks matters: exclusive access and missing permission are settled by the
// status at whatever step, then the open step reads each remaining failure except a missing device
// as busy. Only messages built after progressSuffix can carry the byte counts.
base::Error usbError(uint32_t status, std::string_view step, int64_t written, int64_t total) {
    const auto busy = "Принтер занят другой программой на этом компьютере";
    const auto gone = "USB-принтер не найден: отключён или выключен";
    if (status == ZT_USB_EXCLUSIVE_ACCESS) return base::Error(busy);
    // Linux only: the device node exists but this user may not open it.
    if (status == ZT_USB_NOT_PERMITTED)
        return base::Error(
            "Нет доступа к USB-принтеру: установите правило udev из комплекта агента "
            "(60-tolvane-usb-printers.rules) или добавьте пользователя в группу, которой "
            "принадлежит принтер (обычно lp), и войдите в систему заново");
    if (step == "open") return base::Error(status == ZT_USB_NO_DEVICE ? gone : busy);
    if (status == ZT_USB_NO_DEVICE || step == "find") return base::Error(gone);
    auto suffix = progressSuffix(written, total);
    if (status == ZT_USB_ABORTED || status == ZT_USB_NOT_RESPONDING || status == ZT_USB_TRANSACTION_TIMEOUT)
        return base::Error(
            "USB-принтер не принял данные вовремя: нет бумаги, открыта крышка или он выключен" + suffix);
    if (status == ZT_USB_PIPE_STALLED)
        return base::Error("USB-принтер отказался принимать данные (stall)" + suffix);
    if (step == "pipe" || status == ZT_USB_NOT_FOUND)
        return base::Error(
            "у USB-устройства нет канала для печати (bulk OUT): это не принтер или другой его интерфейс");
    return base::errorf("USB: ошибка IOKit 0x%08x на шаге %s%s", status, step, suffix);
}

}  // namespace printers
