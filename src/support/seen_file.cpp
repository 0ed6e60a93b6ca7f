#include "support/seen_file.h"

#include "base/files.h"
#include "base/json.h"
#include "core/own_files.h"

namespace support {

int64_t loadLast(const std::string& path) {
    auto text = core::readOwnFile(path, 1 << 16);
    if (!text) return 0;
    auto parsed = base::parseJson(*text);
    if (!parsed || !parsed->is_object()) return 0;
    int64_t last = 0;
    if (!base::JsonFields(*parsed).field("Last", last).ok()) return 0;
    return last;
}

// Written whole through a temporary file: a crash mid-write must not leave
// an empty file, which would read as 0 and bring every old item back.
void saveLast(const std::string& path, int64_t last) {
    base::OrderedJson doc = base::OrderedJson::object();
    doc["Last"] = last;
    (void)base::mkdirAll(base::dirName(path));
    (void)base::writeFileAtomic(path, base::writeJson(doc), 0600);
}

}  // namespace support
