/*
 * Reads files with links refused and folds any read error into an empty optional, so a caller sees
 * the same result for a missing, a refused and an unreadable file.
 */
#include "core/own_files.h"

#include "base/files.h"
#include "base/log.h"

namespace core {
namespace {

std::optional<std::string> orMissing(base::Result<std::string> read) {
    if (read) return std::move(*read);
    const base::Error& e = read.error();
    // These two refusals get a log line; other errors, a missing file among them, come back empty
    // in silence.
    if (e.is(base::kNotRegularFile) || e.is(base::kFileTooLarge))
        base::logf("файл данных пропущен, считаю его отсутствующим: %v", e);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readOwnFile(const std::string& path, size_t limit) {
    return orMissing(base::readFile(path, limit, base::Links::refuse));
}

std::optional<std::string> readOwnFileTail(const std::string& path, size_t limit) {
    return orMissing(base::readFileTail(path, limit, base::Links::refuse));
}

}  // namespace core
