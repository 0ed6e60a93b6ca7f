#include "drop/drop_panel.h"

#include "app/app.h"
#include "base/format.h"
#include "base/log.h"
#include "drop/drop_conf.h"
#include "drop/texts.h"
#include "native/bridge.h"
#include "render/label_size.h"

namespace drop {

void changeLocal(const std::function<void(PrinterSettings&)>& edit) {
    app::App& a = app::theApp();
    const dropConf conf = loadDropConf();
    auto target = chooseTarget(loadPrinterSettings(), conf.Printer, conf.Local);
    if (!target) {
        a.setDrop(kPanelChoosePrinter);
        return;
    }
    const localChange change = updateLocal(target->Printer, edit);
    if (!change.changed) {
        a.push();
        return;
    }
    if (change.err) {
        base::logf("свои настройки принтера не сохранены: %v", change.err);
        a.setDrop("Не сохранилось: " + sentence(change.err.text()));
        return;
    }
    const PrinterSettings& s = change.settings;
    base::logf("свои настройки принтера %s: %s×%s мм, перевернуть %v, язык %q", target->Printer,
               base::format("%.6g", s.W), base::format("%.6g", s.H), s.Flip, s.Protocol);
    a.setDrop("");
}

void choosePrinter(const std::string& printerID) {
    if (auto err = saveDropChoice(printerID))
        base::logf("выбор принтера для перетаскивания не сохранён: %v", err);
    base::logf("принтер для перетаскивания: %s", printerID);
    app::theApp().setDrop("");
}

void chooseSize(const std::string& typed) {
    const render::parsedSize size = render::parseSize(typed);
    if (!size.found) {
        app::theApp().setDrop(size.outOfRange ? kSizeOutOfRange : kSizeNotUnderstood);
        return;
    }
    changeLocal([&](PrinterSettings& s) {
        s.W = size.width;
        s.H = size.height;
    });
}

void chooseProtocol(int index) {
    static const char* const stored[] = {"", "tspl", "zpl"};
    if (index < 0 || index > 2) return;
    changeLocal([&](PrinterSettings& s) { s.Protocol = stored[index]; });
}

}  // namespace drop

extern "C" {

void goDropPrinter(const char* printer_id) {
    std::string id = printer_id ? printer_id : "";
    app::theApp().tasks.spawn([id = std::move(id)] { drop::choosePrinter(id); });
}

void goDropSize(const char* size) {
    std::string typed = size ? size : "";
    app::theApp().tasks.spawn([typed = std::move(typed)] { drop::chooseSize(typed); });
}

void goDropFlip(int32_t flip) {
    const bool on = flip != 0;
    app::theApp().tasks.spawn([on] { drop::changeLocal([on](drop::PrinterSettings& s) { s.Flip = on; }); });
}

void goDropProto(int32_t index) {
    app::theApp().tasks.spawn([index] { drop::chooseProtocol(index); });
}

}  // extern "C"
