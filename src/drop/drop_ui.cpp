/*
 * Builds the drop panel's JSON from the given panel state and the stored choices. dropUI loads the
 * configuration and printer settings on each call and passes them through chooseTarget, so the
 * panel follows the same rules of precedence as the target.
 */
#include "drop/drop_ui.h"

#include <utility>

#include "drop/drop_conf.h"
#include "drop/drop_panel.h"
#include "drop/texts.h"

namespace drop {
namespace {

constexpr std::pair<double, double> kStandardSizes[] = {{58, 40}, {58, 30}, {75, 120}, {100, 150}, {43, 25}};

base::Json printerEntry(const std::string& id, const std::string& title) {
    base::Json e = base::Json::object();
    e["id"] = id;
    e["title"] = title;
    return e;
}

// 0 stands for no stored language.
int languageIndex(const std::string& lang) { return lang == "tspl" ? 1 : lang == "zpl" ? 2 : 0; }

}  // namespace

base::Json dropUI(const panelState& a) {
    const dropConf conf = loadDropConf();
    const auto target = chooseTarget(printers::loadPrinterSettings(), conf.Printer, conf.Local);
    const std::string printer = target ? target->Printer : "";

    base::Json printers = base::Json::array();
    int sel = -1;
    for (const auto& p : a.printers) {
        // The array's size before the push is the index this entry is about to get.
        if (p.ID == printer) sel = static_cast<int>(printers.size());
        printers.push_back(printerEntry(p.ID, ::printers::printerName(a.names, p.ID)));
    }
    // A chosen printer that is not in the list is appended so that sel can point at it: after two
    // listed printers it gets index 2. Without a target sel stays -1.
    if (!printer.empty() && sel < 0) {
        sel = static_cast<int>(printers.size());
        printers.push_back(
            printerEntry(printer, ::printers::printerName(a.names, printer) + " — не подключён"));
    }

    // The automatic guess is never shown: without a stored language the panel says "Авто".
    ::printers::PrinterSettings shown = localSettings(conf.Local, printer);
    // The user's own language is taken before shown is replaced, so it remains when the server's
    // entry names none.
    std::string lang = langOf(shown.Protocol);
    const bool fromServer = target && target->SettingsFrom == "server";
    if (fromServer) {
        shown = target->Settings;
        if (!langOf(shown.Protocol).empty()) lang = langOf(shown.Protocol);
    }

    base::Json sizes = base::Json::array();
    for (const auto& [w, h] : kStandardSizes) sizes.push_back(sizeText(w, h));

    base::Json ui = base::Json::object();
    ui["printers"] = std::move(printers);
    ui["sel"] = sel;
    ui["size"] = sizeText(shown.W, shown.H);
    ui["sizes"] = std::move(sizes);
    ui["flip"] = shown.Flip;
    ui["proto"] = languageIndex(lang);
    ui["sizeOn"] = target.has_value() && !fromServer;
    // The language stays editable when the server leaves it open, because chooseTarget then uses
    // the user's own; the size does not.
    ui["protoOn"] = target.has_value() && (!fromServer || langOf(target->Settings.Protocol).empty());
    ui["line"] = !a.text.empty() ? a.text : !target ? std::string(kPanelChoosePrinter) : targetLine(*target);
    ui["busy"] = a.busy;
    ui["pairOpen"] = a.pairOpen;
    return ui;
}

}  // namespace drop
