/*
 * Settles which printer a drop goes to, with which settings and language, and words the result for
 * the user. chooseTarget fixes the printer first, because the settings and the language are both
 * looked up by its ID. The text functions read only the finished target.
 */
#include "drop/drop_target.h"

#include "base/format.h"
#include "base/strings.h"
#include "drop/drop_conf.h"
#include "drop/texts.h"
#include "printers/titles.h"
#include "render/resolution.h"

namespace drop {
namespace {

// The newest server setting; ties go to the ID that sorts first.
std::string newestServerPrinter(const printers::PrinterSettingsTable& server) {
    std::string best;
    // Starting below zero lets an entry whose Updated is 0 be picked; an empty table leaves the ID
    // empty.
    double bestUpdated = -1;
    for (const auto& [id, s] : server) {
        if (s.Updated > bestUpdated) {
            best = id;
            bestUpdated = s.Updated;
        }
    }
    return best;
}

}  // namespace

int dropTarget::dpi() const { return render::normDPI(static_cast<int>(Settings.DPI)); }

std::string langOf(std::string_view text) {
    const std::string lang = base::asciiLower(base::trimSpace(text));
    return lang == "tspl" || lang == "zpl" ? lang : "";
}

base::Result<dropTarget> chooseTarget(const printers::PrinterSettingsTable& server, const std::string& chosen,
                                      const printers::PrinterSettingsTable& local) {
    dropTarget t;
    t.Printer = chosen;
    t.PrinterFrom = "window";
    if (t.Printer.empty()) {
        t.Printer = newestServerPrinter(server);
        t.PrinterFrom = "app";
    }
    if (t.Printer.empty()) return base::fail(kChoosePrinter);

    const printers::PrinterSettings own = localSettings(local, t.Printer);
    const auto fromServer = server.find(t.Printer);
    // One source supplies the settings whole. A server entry with width 0 is used as it stands,
    // not filled in from the user's own.
    t.Settings = fromServer != server.end() ? fromServer->second : own;
    t.SettingsFrom = fromServer != server.end() ? "server" : "local";

    t.Protocol = langOf(t.Settings.Protocol);
    t.ProtocolFrom = t.SettingsFrom;
    // Only the language falls back separately: with " " from the server and "zpl" of the user's
    // own, the result is "zpl" from "local", while size and DPI stay the server's.
    if (t.Protocol.empty() && t.SettingsFrom == "server") {
        t.Protocol = langOf(own.Protocol);
        t.ProtocolFrom = "local";
    }
    if (t.Protocol.empty()) {
        t.Protocol = printers::guessProtocol(t.Printer);
        t.ProtocolFrom = "guess";
    }
    return t;
}

std::string targetParts(const dropTarget& t) {
    std::string out = "рулон " + sizeText(t.Settings.W, t.Settings.H) + " мм, ";
    out += asciiUpper(t.Protocol);
    if (t.Settings.DPI == 300) out += ", 300 dpi";
    if (t.Settings.Flip) out += ", перевёрнуто";
    return out;
}

std::string targetLine(const dropTarget& t) {
    std::string line = sentence(targetParts(t));
    if (t.SettingsFrom == "server") line += " Размер и переворот задаёт окно приложения Norvessa.";
    return line;
}

}  // namespace drop
