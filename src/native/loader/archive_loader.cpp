/*
 * Puts a table of forwarding functions in front of the archive module, so that holding the table
 * loads nothing. The first untar or zip resolves the module's entry point and keeps the table it
 * returns; later calls go straight to it. If there is no table, the stored reason is copied to the
 * caller's buffer.
 */
#include "native/loader/archive_loader.h"

#include <mutex>
#include <string>

#include "native/loader/module.h"
#include "native/put_text.h"

namespace {

using native::putText;

constexpr const char* kModuleName = "libtolvane-archive.so";

const zt_archive_area* g_module = nullptr;
std::string g_why;

// The module's table, or nullptr when it did not load (g_why says why).
const zt_archive_area* loaded() {
    static std::once_flag once;
    // call_once makes other threads wait for the first load and see its results, so both globals
    // can be read afterwards without a lock.
    std::call_once(once, [] {
        std::string why;
        auto entry =
            reinterpret_cast<zt_archive_entry_fn>(native::moduleEntry(kModuleName, ZT_ARCHIVE_ENTRY, why));
        // An entry point that returns null counts as a failed load too.
        if (entry) g_module = entry();
        if (!g_module) g_why = "модуль архивов не загрузился (" + why + ")";
    });
    return g_module;
}

const zt_archive_area kOnDemand = {
    .untar = [](const char* archivePath, const char* dest, const char* top, char* what,
                int32_t whatSize) -> int32_t {
        if (auto* m = loaded()) return m->untar(archivePath, dest, top, what, whatSize);
        putText(g_why, what, whatSize);
        return ZT_ARCHIVE_FAILED;
    },
    .zip = [](const zt_archive_file* files, int32_t count, int64_t mtime,
              void (*write)(void* ctx, const uint8_t* data, int32_t len), void* ctx, char* err,
              int32_t errSize) -> int32_t {
        if (auto* m = loaded()) return m->zip(files, count, mtime, write, ctx, err, errSize);
        // The write callback is not called on this path, so the caller gets no partial archive.
        putText(g_why, err, errSize);
        return 0;
    },
};

}  // namespace

const zt_archive_area* native::archiveModule() { return &kOnDemand; }
