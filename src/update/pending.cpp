/*
 * Stores the pending record as JSON in the data folder, readable by the owner only. Reading and
 * writing use the same field names, which the old and the new version must both understand, as one
 * writes the record and the other reads it.
 */
#include "update/pending.h"

#include <unistd.h>

#include "base/files.h"
#include "core/own_files.h"
#include "update/paths.h"

namespace update {

bool decode(const base::Json& v, Pending& out) {
    return base::JsonFields(v)
        .field("from", out.From)
        .field("to", out.To)
        .field("cur", out.Cur)
        .field("prev", out.Prev)
        .field("exe", out.Exe)
        .field("kind", out.Kind)
        .field("at", out.At)
        .field("tries", out.Tries)
        .ok();
}

std::optional<Pending> readPending() {
    auto text = core::readOwnFile(pendingPath());
    if (!text) return std::nullopt;
    Pending p;
    // An empty "to" is refused because each user of the record compares or reports that version.
    if (base::decodeText(*text, p) || p.To.empty()) return std::nullopt;
    return p;
}

base::Error writePending(const Pending& p) {
    base::OrderedJson j = base::OrderedJson::object();
    j["from"] = p.From;
    j["to"] = p.To;
    j["cur"] = p.Cur;
    j["prev"] = p.Prev;
    j["exe"] = p.Exe;
    j["kind"] = p.Kind;
    j["at"] = p.At;
    j["tries"] = p.Tries;
    if (auto err = base::mkdirAll(base::dirName(pendingPath()))) return err;
    // The file is replaced in one step, so a reader in another process sees the old record or the
    // new one, not half of one.
    if (auto err = base::writeFileAtomic(pendingPath(), base::writeJson(j), 0600)) return err;
    // The installer writes it before the swap: it must outlast a power cut.
    base::syncFolder(base::dirName(pendingPath()));
    return {};
}

void removePending() { ::unlink(pendingPath().c_str()); }

}  // namespace update
