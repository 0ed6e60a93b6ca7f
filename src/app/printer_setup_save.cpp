// "Печатать сюда" and "Перевернуть": the printer's settings live on the
// server, so both save there and take back the whole table it answers with.
#include "app/printer_setup.h"
#include "app/settings_answer.h"
#include "base/log.h"
#include "core/server.h"
#include "drop/drop_conf.h"
#include "render/label_size.h"

namespace app {
namespace {

// Runs one save with busy raised. False when the server forgot this
// installation: busy is down again and the agent has unpaired.
bool sendSave(App& a, const base::OrderedJson& body, core::CallResult& r) {
    a.set([](App& x) {
        x.busy = true;
        x.setMsg("Сохраняю…");
    });
    settingsAnswer answer;
    r = core::call(*a.cfg, "/agent/printer", body, answer);
    // Status 401 means the server no longer knows this installation. Busy is lowered in a push of
    // its own before unpair, so the window is not left waiting.
    if (r.status == 401) {
        a.set([](App& x) { x.busy = false; });
        a.unpair(kForgotten);
        return false;
    }
    // The table is taken in only from a successful answer that carries one; a failed save leaves
    // the settings as they were.
    if (r.error.ok() && answer.settings) a.applySettings(*answer.settings);
    // True covers failed calls too, so the caller still has to look at r.error.
    return true;
}

// Locks a.mu for the look-up; both saves call it before their closing a.set, not inside the
// callback.
std::string nameOf(App& a, const std::string& id) {
    std::lock_guard lock(a.mu);
    return ::printers::printerName(a.names, id);
}

std::string savedSizeText(App& a, const std::string& id, double w, double h, bool flip) {
    std::string text = base::format("Готово: этикетки из «Stikkra» пойдут на «%s», %s.", nameOf(a, id),
                                    shownSize(sizeKey(w, h)));
    if (flip) {
        // Drops the full stop to carry the sentence on: "58 × 40 мм." becomes "58 × 40 мм,
        // перевёрнутыми."
        text.pop_back();
        text += ", перевёрнутыми.";
    }
    return text;
}

std::string sizeFailure(const core::CallResult& r) {
    // Status 0 means that no HTTP answer came at all.
    if (r.status == 0) return kNoServer;
    // An error text starting with "HTTP " is the bare status, as for a 404 with an empty body. A
    // 404 with a message of its own falls through and shows that message.
    if (r.status == 404 && r.error.text().starts_with("HTTP "))
        return "Не сохранилось. Выберите принтер и размер на вкладке «Принтер» в «Stikkra».";
    return r.error.text();
}

std::string flipFailure(const core::CallResult& r) {
    // The server answers 409 when the printer has no saved size to attach the rotation to.
    if (r.status == 409)
        return "Выберите размер этикетки и нажмите «Печатать сюда»: галочка сохранится вместе с ним.";
    if (r.status == 0) return kNoServer;
    return "Не сохранилось: " + r.error.text();
}

}  // namespace

void printHere(App& a, const std::string& id, const std::string& sizeText, bool flip) {
    const render::parsedSize size = render::parseSize(sizeText);
    // Returns before busy is raised and before the server is asked.
    if (id.empty() || !size.found) return a.set([](App& x) { x.setMsg(kChooseSize, true); });
    base::OrderedJson body = base::OrderedJson::object();
    body["printer"] = id;
    body["w"] = size.width;
    body["h"] = size.height;
    // The gap is fixed here and one in sizeText is not sent, whereas testPrint uses size.gap.
    body["gap"] = 2;
    body["flip"] = flip;
    core::CallResult r;
    // On false the record is already unpaired and busy is down, so no outcome is written over
    // that.
    if (!sendSave(a, body, r)) return;
    const std::string outcome =
        r.error ? sizeFailure(r) : savedSizeText(a, id, size.width, size.height, flip);
    base::logf("печатать сюда %s %s: %v", id, sizeText, r.error);
    // The printer the window now selects is the one a dropped file goes to.
    if (!r.error)
        if (auto err = drop::saveDropChoice(id))
            base::logf("выбор принтера для перетаскивания не сохранён: %v", err);
    // The printer is selected after a failure as well, so the user can try again on the same one.
    a.set([&](App& x) {
        x.busy = false;
        x.setMsg(outcome, !r.error.ok());
        x.selectID = id;
    });
}

void saveFlip(App& a, const std::string& id, bool flip) {
    if (id.empty()) return;
    // The body names no size, so the saved one stays as it is.
    base::OrderedJson body = base::OrderedJson::object();
    body["printer"] = id;
    body["flip"] = flip;
    core::CallResult r;
    if (!sendSave(a, body, r)) return;
    const char* done = flip ? "Этикетки на «%s» будут печататься перевёрнутыми."
                            : "Этикетки на «%s» будут печататься как обычно.";
    const std::string outcome = r.error ? flipFailure(r) : base::format(done, nameOf(a, id));
    base::logf("перевернуть %s %v: %v", id, flip, r.error);
    a.set([&](App& x) {
        x.busy = false;
        x.setMsg(outcome, !r.error.ok());
    });
}

}  // namespace app
