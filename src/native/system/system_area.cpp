/*
 * Serves the autostart entry and the Trash through a table of two plain functions, which
 * realSystem hands out. Both turn a result of native::system into an int32_t, and on failure
 * putError copies the reason into the caller's buffer.
 */
#include "native/system/system_area.h"

#include <cstring>
#include <string>

#include "core/data_dir.h"
#include "core/process.h"
#include "native/system/autostart_entry.h"
#include "native/system/trash.h"

namespace {

void putError(const std::string& text, char* err, int32_t size) {
    // A caller that wants no text may pass a null buffer or a size of zero.
    if (!err || size <= 0) return;
    std::string shown = text.empty() ? "неизвестная ошибка" : text;
    std::strncpy(err, shown.c_str(), static_cast<size_t>(size) - 1);
    // strncpy adds no terminator when the text fills its limit.
    err[size - 1] = 0;
}

// A copy that leaves (from the Trash) takes the entry only when it is its own
// or starts nothing, never the one of the copy that stays installed.
native::system::Outcome unregisterOwnEntry() {
    auto self = core::selfPath();
    if (!self) return {-1, base::Error("автозапуск не снят: не удалось узнать путь программы")};
    return native::system::unregisterEntryOf(*self);
}

int32_t autostart(int32_t action, char* err, int32_t err_size) {
    using namespace native::system;
    Outcome o;
    if (action == 1)
        o = registerEntry();
    else if (action == 2)
        o = unregisterEntry();
    else if (action == 3)
        o = unregisterOwnEntry();
    else
        o.status = entryStatus(core::autostartEntry());
    if (o.status < 0) putError(o.error.text(), err, err_size);
    return o.status;
}

int32_t trash(const char* path, char* err, int32_t err_size) {
    base::Error e = native::system::moveToTrash(path ? path : "");
    // Here 0 means failure, while autostart reports it as a negative status.
    if (e.ok()) return 1;
    putError(e.text(), err, err_size);
    return 0;
}

const zt_system_area kSystem = {.autostart = autostart, .trash = trash};

}  // namespace

const zt_system_area* native::realSystem() { return &kSystem; }
