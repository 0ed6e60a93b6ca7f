/*
 * Applies the drop panel's edits to the stored choice of printer and to that printer's own
 * settings. chooseSize and chooseProtocol check their input, then pass a small edit to
 * changeLocal, which finds the printer, saves the change and reports on the panel line.
 * choosePrinter saves the choice itself and tells the application who made it.
 */
#include "drop/drop_panel.h"

#include "base/format.h"
#include "base/log.h"
#include "drop/app_calls.h"
#include "drop/drop_conf.h"
#include "drop/texts.h"
#include "render/label_size.h"

namespace drop {

void changeLocal(const std::function<void(printers::PrinterSettings&)>& edit) {
    const dropConf conf = loadDropConf();
    // Chosen afresh from the stored settings, with the same inputs as when a file prints, so the
    // edit lands on the printer the next drop would use.
    auto target = chooseTarget(printers::loadPrinterSettings(), conf.Printer, conf.Local);
    if (!target) {
        appCalls().setPanelLine(kPanelChoosePrinter, true);
        return;
    }
    const localChange change = updateLocal(target->Printer, edit);
    // The size in force typed again still answers a refused one before it.
    if (!change.changed) {
        appCalls().setPanelLine("", false);
        return;
    }
    if (change.err) {
        base::logf("свои настройки принтера не сохранены: %v", change.err);
        appCalls().setPanelLine("Не сохранилось: " + sentence(change.err.text()), true);
        return;
    }
    const printers::PrinterSettings& s = change.settings;
    base::logf("свои настройки принтера %s: %s×%s мм, перевернуть %v, язык %q", target->Printer,
               base::format("%.6g", s.W), base::format("%.6g", s.H), s.Flip, s.Protocol);
    appCalls().setPanelLine("", false);
}

void choosePrinter(const std::string& printerID, ChosenBy by) {
    // A failed save is only logged: the application is still told that a printer was chosen.
    if (auto err = saveDropChoice(printerID))
        base::logf("выбор принтера для перетаскивания не сохранён: %v", err);
    base::logf("принтер для перетаскивания: %s (%s)", printerID,
               by == ChosenBy::seller ? "выбрал продавец" : "выбрало окно");
    appCalls().printerChosen(by == ChosenBy::seller);
}

void chooseSize(const std::string& typed) {
    const render::parsedSize size = render::parseSize(typed);
    // Input that gives no size stops here with one of two messages, and the stored size stays as
    // it was.
    if (!size.found) {
        appCalls().setPanelLine(size.outOfRange ? kSizeOutOfRange : kSizeNotUnderstood, true);
        return;
    }
    // The edit refers to the local size, so it must run before this function returns.
    changeLocal([&](printers::PrinterSettings& s) {
        s.W = size.width;
        s.H = size.height;
    });
}

void chooseProtocol(int index) {
    static const char* const stored[] = {"", "tspl", "zpl"};
    // Must come before the lookup, since the index is used on a three-entry array.
    if (!knownProtocolIndex(index)) return;
    changeLocal([&](printers::PrinterSettings& s) { s.Protocol = stored[index]; });
}

}  // namespace drop
