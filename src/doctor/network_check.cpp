/*
 * Probes a printer over TCP once and words the outcome as findings. checkNetwork runs the probe; a
 * failed connection goes to connectFinding, which chooses the text by errno, and nothing more is
 * examined. After a connection, a close by the printer is a fault of its own, and otherwise
 * statusFinding reads the status byte, for the language "tspl" only. The meanings and fixes for
 * that byte come from a single table indexed by bit.
 */
#include "doctor/network_check.h"

#include <cerrno>
#include <cstring>

#include "base/format.h"
#include "printers/tcp_printer.h"
#include "printers/titles.h"

namespace doctor {
namespace {

const char* const kConnection = "связь с принтером по сети";
const char* const kStatus = "состояние принтера";

struct StatusBit {
    const char* meaning;  // after "принтер сообщает «…»: "
    const char* fix;
};

// Bit 0 first, as the status texts run.
const StatusBit kBits[8] = {
    {"открыта печатающая головка", "Закройте печатающую головку до щелчка"},
    {"замялась бумага", "Откройте крышку, уберите замятые этикетки и заправьте рулон заново"},
    {"закончились этикетки", "Вставьте новый рулон этикеток и закройте крышку"},
    {"закончилась красящая лента", "Вставьте новую красящую ленту"},
    {"принтер на паузе", "Нажмите на принтере кнопку паузы (FEED или PAUSE), чтобы продолжить печать"},
    {"", ""},  // printing: busy, not a fault
    {"открыта крышка", "Закройте крышку принтера до щелчка"},
    {"ошибка принтера",
     "Выключите и включите принтер; если ошибка останется, посмотрите индикатор на принтере"},
};
// Must match the position of the entry with empty texts in kBits, index 5.
constexpr uint8_t kPrintingBit = 1u << 5;

Finding resetFinding(const printers::PrinterInfo& p, const char* check, const std::string& evidence) {
    return fault(
        p.ID, check, base::format("Принтер %s сразу разрывает соединение", printers::withDefaultPort(p.Name)),
        "Выключите и включите принтер; проверьте, что печать по этому порту на нём включена", evidence);
}

// Joins one column of kBits over the set bits, lowest bit first; the member pointer selects the
// column. A status of 0x05 sets bits 0 and 2, so the meanings read "открыта печатающая головка,
// закончились этикетки".
std::string meanings(uint8_t status, const char* StatusBit::*field) {
    std::string out;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(status & (1u << bit)) || !*(kBits[bit].*field)) continue;
        // Fixes are joined as sentences because oneClause in examine.cpp cuts at ". " to turn them
        // into clauses.
        if (!out.empty()) out += field == &StatusBit::fix ? ". " : ", ";
        out += kBits[bit].*field;
    }
    return out;
}

}  // namespace

Finding connectFinding(const printers::PrinterInfo& p, const printers::TcpProbe& probe) {
    const std::string address = printers::withDefaultPort(p.Name);
    // With err at zero there is no errno to quote: the evidence is the error's text alone, and the
    // switch goes to its default.
    const std::string evidence =
        probe.err ? base::format("errno %d (%s): %s", probe.err, std::strerror(probe.err), probe.error.text())
                  : probe.error.text();
    switch (probe.err) {
        // On loopback the printer's reset can overtake the end of the connect.
        case ECONNRESET:
        case EPIPE:
            return resetFinding(p, kConnection, evidence);
        case ECONNREFUSED:
            return fault(
                p.ID, kConnection,
                base::format("Принтер %s отклоняет подключение: на этом порту не принимают печать", address),
                "Проверьте адрес и порт принтера (обычно 9100) в его настройках и перезапустите принтер",
                evidence);
        // The 5 seconds are only words here, so a change to the probe's wait has to be repeated in
        // this text.
        case ETIMEDOUT:
            return fault(p.ID, kConnection, base::format("Принтер %s не ответил за 5 секунд", address),
                         "Проверьте, что принтер включён и подключён к той же сети, что и компьютер",
                         evidence);
        case EHOSTUNREACH:
        case ENETUNREACH:
            return fault(p.ID, kConnection, base::format("Нет пути по сети к принтеру %s", address),
                         "Проверьте сетевой кабель или Wi-Fi компьютера и адрес принтера", evidence);
        default:
            return fault(p.ID, kConnection, probe.error.text(),
                         "Проверьте адрес принтера в настройках агента и что принтер включён", evidence);
    }
}

Finding statusFinding(const std::string& printerID, std::optional<uint8_t> status) {
    // Silence is a warning and not a fault, so on its own it leaves the exit status at 0.
    if (!status)
        return warning(printerID, kStatus, "Принтер не ответил на запрос состояния за 1 секунду",
                       "Если этикетка не вышла, выключите и включите принтер", "нет ответа на ESC ! ?");
    const std::string text = printers::tsplStatus(*status);
    const std::string evidence = base::format("байт состояния 0x%02x (%s)", *status, text);
    // The printing bit is masked out first: 0x00 and 0x20 both pass, while 0x24 leaves 0x04 and
    // becomes a fault with the texts of bit 2.
    if ((*status & ~kPrintingBit) == 0) return passed(printerID, kStatus, evidence);
    return fault(printerID, kStatus,
                 base::format("Принтер сообщает «%s»: %s", text, meanings(*status, &StatusBit::meaning)),
                 meanings(*status, &StatusBit::fix), evidence);
}

std::vector<Finding> checkNetwork(const printers::PrinterInfo& p) {
    const std::string language = printers::guessProtocol(p.ID);
    printers::TcpProbe probe = printers::probeTCP(p.Name, language);
    if (!probe.connected) return {connectFinding(p, probe)};
    std::vector<Finding> out = {
        passed(p.ID, kConnection, "подключение к " + printers::withDefaultPort(p.Name) + " установлено")};
    // Tested before the language, so a printer that hangs up gets a fault whatever it speaks. The
    // connection finding above stays as passed, since the connect itself succeeded.
    if (probe.closed) {
        out.push_back(
            fault(p.ID, kStatus,
                  base::format("Принтер %s сразу разрывает соединение", printers::withDefaultPort(p.Name)),
                  "Выключите и включите принтер; проверьте, что печать по этому порту на нём включена",
                  "соединение закрыто принтером до ответа на ESC ! ?"));
        return out;
    }
    // The table applies to TSPL status bytes, so for other languages the connection finding is the
    // whole answer.
    if (language == "tspl") out.push_back(statusFinding(p.ID, probe.status));
    return out;
}

}  // namespace doctor
