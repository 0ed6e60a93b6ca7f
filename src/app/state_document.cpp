// The window state document: the whole record, every time.
#include <algorithm>

#include "app/app.h"
#include "app/backup_side.h"
#include "app/drop_side.h"
#include "app/print_trace.h"
#include "app/server_features.h"
#include "app/trouble.h"
#include "base/format.h"
#include "core/build_settings.h"
#include "printers/found_printers.h"
#include "support/chat.h"

namespace app {
namespace {

// Written exactly as sizeKey writes them, because sizeList compares the strings: "58.0x40" here
// would be listed beside a printer's "58x40".
const char* const kStandardSizes[] = {"43x25", "58x30", "58x40", "58x60", "75x120", "100x100", "100x150"};
constexpr const char* kUsbHint = "Принтеров не видно. Подключите термопринтер кабелем USB и включите его.";

struct Connection {
    const char* menuLine;  // nullptr: no third line
    const char* conn;
};

// While the first connection is being made the menu gets no line about it, only the window text
// does.
Connection connection(Link online) {
    if (online == Link::online) return {"Связь: есть", "Связь с сервером есть."};
    if (online == Link::offline) return {"Связь: нет, пробую снова", "Нет связи с сервером, пробую снова."};
    return {nullptr, "Соединяюсь с сервером…"};
}

// A printer's size key when its saved entry has a width, else "".
std::string printerSize(const App& a, const std::string& id, bool& flip) {
    // Cleared before the lookup, so a printer without a usable size reports no rotation even when
    // its saved entry has one: width 0 with Flip true gives "" and false.
    flip = false;
    auto it = a.settings.find(id);
    if (it == a.settings.end() || it->second.W <= 0) return "";
    flip = it->second.Flip;
    return sizeKey(it->second.W, it->second.H);
}

base::OrderedJson menuLines(const App& a) {
    base::OrderedJson lines = base::OrderedJson::array();
    if (!a.paired) {
        lines.push_back("Не привязан");
        return lines;
    }
    lines.push_back("Привязан к аккаунту, версия " + std::string(core::kVersion));
    const std::string t = a.target();
    if (t.empty()) {
        lines.push_back("Принтер не выбран");
    } else {
        // at() throws for an id without an entry, so this relies on target() returning either ""
        // or a printer that has saved settings.
        const savedSize& s = a.settings.at(t);
        lines.push_back("Принтер: " + ::printers::printerName(a.names, t) + ", " +
                        shownSize(sizeKey(s.W, s.H)));
    }
    if (const char* line = connection(a.online).menuLine) lines.push_back(line);
    return lines;
}

// Besides the list, it appends the size key of each printer that has one to sizes, repeats
// included; sizeList drops the repeats.
base::OrderedJson printerList(const App& a, std::vector<std::string>& sizes) {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& p : a.printers) {
        bool flip = false;
        std::string size = printerSize(a, p.ID, flip);
        base::OrderedJson item = base::OrderedJson::object();
        item["id"] = p.ID;
        item["name"] = ::printers::printerName(a.names, p.ID);
        // The mark travels in the name, so every list of the window shows it.
        if (p.Found)
            item["name"] = base::format("%s — %s", std::string(item["name"]), ::printers::kFoundMark);
        item["size"] = size;
        item["flip"] = flip;
        if (p.Found) item["found"] = true;
        list.push_back(std::move(item));
        if (!size.empty()) sizes.push_back(size);
    }
    return list;
}

// Standard sizes come first in their fixed order, then printer sizes in the order first met. With
// printers at 58x40 and 58.5x40, only 58.5x40 is added, at the end.
base::OrderedJson sizeList(const std::vector<std::string>& printerSizes) {
    std::vector<std::string> keys(std::begin(kStandardSizes), std::end(kStandardSizes));
    for (const auto& key : printerSizes)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& key : keys) {
        base::OrderedJson item = base::OrderedJson::object();
        item["v"] = key;
        item["t"] = shownSize(key);
        list.push_back(std::move(item));
    }
    return list;
}

struct StatusLine {
    std::string text;
    bool failed = false;
};

// A diagnostics result stays in place of the USB hint while msg still holds it.
StatusLine statusLine(App& a) {
    // Equal text is the sign that msg still holds the diagnostics result. Once msg has moved on,
    // helpMsg is dropped, so a later message that happens to read the same is not taken for that
    // result.
    if (!a.helpMsg.empty() && a.helpMsg == a.msg) return {a.msg, a.msgFail};
    a.helpMsg.clear();
    // The hint leaves failed at false, so it is not marked as a failure even if the hidden msg was
    // one. It waits until the connection attempt has an outcome.
    if (a.paired && a.printers.empty() && a.online != Link::connecting) return {kUsbHint};
    return {a.msg, a.msgFail};
}

}  // namespace

// Rendering also changes the record: the pairing code and the selection are cleared once written,
// and statusLine may drop helpMsg. A document built and thrown away would lose them for the
// window. The function takes no lock itself.
base::OrderedJson App::stateDocument() {
    base::OrderedJson doc = base::OrderedJson::object();
    doc["paired"] = paired;
    doc["busy"] = busy;
    doc["note"] = note;
    doc["menu"] = menuLines(*this);
    // An unpaired agent gets no "conn" key at all, not an empty one.
    if (paired) doc["conn"] = connection(online).conn;
    doc["pairMsg"] = pairing.msg;
    if (!pairing.code.empty()) {
        doc["code"] = pairing.code;
        pairing.code.clear();
    }
    std::vector<std::string> printerSizes;
    // Must run before sizeList, since it fills printerSizes.
    doc["printers"] = printerList(*this, printerSizes);
    doc["sizes"] = sizeList(printerSizes);
    doc["target"] = target();
    if (!selectID.empty()) {
        doc["select"] = selectID;
        selectID.clear();
    }
    doc["backup"] = backupUI(*this);
    doc["chat"] = support::chatView(paired, featureOn("chat"));
    // Text and failure mark are taken together, so "msgFail" below describes the line really shown
    // and not a msg hidden by the hint.
    const StatusLine status = statusLine(*this);
    doc["msg"] = status.text;
    doc["helpBusy"] = helpBusy;
    doc["netAdd"] = {{"busy", netAdd.busy}, {"ok", netAdd.ok}, {"line", netAdd.line}};
    doc["drop"] = drop::dropUI(dropPanelView(*this));
    doc["warning"] = warningText(*this);
    doc["lastPrint"] = paired ? lastPrintLine(trace, names, base::now()) : "";
    doc["msgFail"] = status.failed;
    doc["dropFail"] = dropPanel.failed;
    return doc;
}

}  // namespace app
