/*
 * Keeps one copy of the last printed and one of the last failed drop, and reads one back. Each
 * copy is a pair of files with a common stem: the bytes in .data, the description in .json.
 * saveLastDrop writes the bytes first, and readCopy gives nothing unless both files read.
 */
#include "drop/last_drop.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/time.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace drop {
namespace {

std::string description(std::string_view name, size_t size, const base::Error& err) {
    base::Json d = base::Json::object();
    d["at"] = base::rfc3339Local(base::now());
    if (err) d["error"] = err.text();
    d["name"] = std::string(name);
    d["ok"] = err.ok();
    d["size"] = size;
    return base::writeJson(d);
}

std::optional<lastDropCopy> readCopy(const std::string& base) {
    const std::string stem = base::joinPath(dropLastDir(), base);
    auto json = core::readOwnFile(stem + ".json");
    auto bytes = core::readOwnFile(stem + ".data");
    if (!json || !bytes) return std::nullopt;
    lastDropCopy copy;
    auto parsed = base::parseJson(*json);
    // A description that does not parse costs only itself: the bytes are still returned, with an
    // object holding just "kind".
    copy.description = parsed && parsed->is_object() ? *parsed : base::Json::object();
    copy.description["kind"] = base;
    copy.bytes = std::move(*bytes);
    return copy;
}

}  // namespace

std::string dropLastDir() { return core::dataFile("drop-last"); }

void saveLastDrop(std::string_view name, std::string_view bytes, const base::Error& err, int fd) {
    // A file of exactly the limit is still kept.
    if (bytes.size() > kMaxLastDropBytes) return;
    const std::string stem = base::joinPath(dropLastDir(), err ? "failed" : "printed");
    base::Error failed = base::mkdirAll(dropLastDir(), 0700);
    if (!failed)
        failed = fd >= 0 ? base::writeFileAtomicFrom(stem + ".data", fd, bytes.size(), 0600)
                         : base::writeFileAtomic(stem + ".data", bytes, 0600);
    // Stopping here keeps a new description from being written beside bytes it does not describe.
    if (failed) {
        base::logf("копия файла для разбора не записана: %v", failed);
        return;
    }
    if (auto e = base::writeFileAtomic(stem + ".json", description(name, bytes.size(), err), 0600))
        base::logf("копия файла для разбора не записана: %v", e);
}

std::optional<lastDropCopy> lastDrop() {
    // A later successful print does not remove the failed copy, so that one keeps coming first.
    if (auto failed = readCopy("failed")) return failed;
    return readCopy("printed");
}

}  // namespace drop
