/*
 * Keeps the chosen icon mode in appearance.json as a word and maps it to a number and back through
 * one name table, so a saved number reads back as itself.
 */
#include "app/show_mode.h"

#include "base/files.h"
#include "base/format.h"
#include "base/json.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace app {
namespace {

// The position is the mode number and the word is what the file stores, so moving an entry changes
// what stored files mean.
constexpr const char* kModeNames[] = {"both", "menubar", "dock"};

struct appearance {
    std::string Icon;
};

bool decode(const base::Json& v, appearance& a) { return base::JsonFields(v).field("icon", a.Icon).ok(); }

}  // namespace

int loadShow() {
    auto text = core::readOwnFile(core::dataFile("appearance.json"));
    appearance stored;
    if (!text || base::decodeText(*text, stored)) return 0;
    for (int i = 0; i < 3; ++i)
        if (stored.Icon == kModeNames[i]) return i;
    return 0;
}

base::Error saveShow(int index) {
    // Refused before the file is touched, so the stored mode survives; the check also keeps the
    // table lookup below in range.
    if (index < 0 || index > 2) return base::errorf("нет такого выбора: %d", index);
    if (base::Error e = base::mkdirAll(core::appDir(), 0700)) return e;
    base::Json doc = base::Json::object();
    doc["icon"] = kModeNames[index];
    return base::writeFileAtomic(core::dataFile("appearance.json"), base::writeJson(doc), 0600);
}

}  // namespace app
