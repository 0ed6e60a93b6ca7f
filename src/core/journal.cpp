#include "core/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace core {
namespace {

constexpr size_t kMaxJournalLine = 64 * 1024;
// Far above what the trimming leaves (2,000 lines of IDs of at most 256
// bytes; 500 history records), so only a file put in place is ever cut.
constexpr size_t kJournalReadBytes = 8 << 20;
constexpr size_t kHistoryReadBytes = 16 << 20;

struct TrimRule {
    size_t threshold, keep;  // counted in newline-separated pieces
};
constexpr TrimRule kJournalTrim{2101, 2000};
constexpr TrimRule kHistoryTrim{551, 500};

// Cuts the file to its last pieces once it has grown past the threshold.
// Returns "\n" when the file ends in a line cut off by a crash, so the next
// record starts a line of its own instead of being glued to the torn one.
std::string trimBeforeAppend(const std::string& path, TrimRule rule, size_t readBytes) {
    auto content = readOwnFileTail(path, readBytes);
    if (!content) return "";
    auto pieces = base::split(*content, "\n");
    if (pieces.size() >= rule.threshold) {
        const size_t first = pieces.size() - rule.keep;
        std::string kept;
        for (size_t i = first; i < pieces.size(); ++i) {
            if (i > first) kept += '\n';
            kept += pieces[i];
        }
        if (!base::writeFileAtomic(path, kept, 0600)) *content = std::move(kept);
    }
    return content->empty() || content->back() == '\n' ? "" : "\n";
}

// A record that a full disk or a file size limit cut short would stay as a
// torn line that reads as written: the rest is tried once, for the reason
// (a short write sets none), and if that fails the file goes back to where
// the record began.
base::Error finishShortWrite(int fd, const std::string& path, std::string_view rest, size_t written) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n == static_cast<ssize_t>(rest.size())) return {};
    const int reason = n < 0 ? errno : ENOSPC;
    written += n > 0 ? static_cast<size_t>(n) : 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(written))
        (void)::ftruncate(fd, st.st_size - static_cast<off_t>(written));
    return base::sysError("write", path, reason);
}

// One write to a file opened for appending, so concurrent appenders never
// interleave within a record.
base::Error appendOnce(const std::string& path, const std::string& text, bool flush) {
    auto opened = base::openRegular(path, O_WRONLY | O_APPEND | O_CREAT, 0600, base::Links::refuse);
    if (!opened) return opened.error();
    const int fd = *opened;
    base::Error err;
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0)
        err = base::sysError("write", path);
    else if (static_cast<size_t>(n) < text.size())
        err = finishShortWrite(fd, path, std::string_view(text).substr(n), static_cast<size_t>(n));
    if (err.ok() && flush && ::fsync(fd) != 0) err = base::sysError("fsync", path);
    ::close(fd);
    return err;
}

}  // namespace

bool journalHas(std::string_view jobID) {
    auto content = readOwnFileTail(dataFile("printed.log"), kJournalReadBytes);
    if (!content) return false;
    const std::string wanted = std::string(jobID) + " ";
    std::string_view rest = *content;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.size() > kMaxJournalLine) return false;
        if (line.starts_with(wanted)) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

base::Error journalAdd(std::string_view jobID) {
    // The reader matches "ID " at a line's start; such an ID would mark others.
    if (jobID.empty() || jobID.find_first_of(" \n\r") != std::string_view::npos)
        return base::errorf("номер задания %.64q не годится для журнала", jobID);
    if (base::Error e = base::mkdirAll(appDir(), 0700)) return e;
    const std::string path = dataFile("printed.log");
    std::string line = trimBeforeAppend(path, kJournalTrim, kJournalReadBytes);
    line += std::string(jobID) + " " + base::rfc3339Local(base::now()) + "\n";
    return appendOnce(path, line, true);
}

base::OrderedJson toJson(const printEntry& e) {
    base::OrderedJson j = base::OrderedJson::object();
    auto text = [&j](const char* key, const std::string& v) {
        if (!v.empty()) j[key] = v;
    };
    auto number = [&j](const char* key, int64_t v) {
        if (v != 0) j[key] = v;
    };
    j["at"] = e.At;
    j["kind"] = e.Kind;
    text("mode", e.Mode);
    text("file", e.File);
    text("type", e.Type);
    number("pages", e.Pages);
    if (!e.Sizes.empty()) j["sizes"] = e.Sizes;
    text("roll", e.Roll);
    text("protocol", e.Protocol);
    text("protocol_from", e.ProtocolFrom);
    number("dpi", e.DPI);
    if (e.Flip) j["flip"] = true;
    text("printer", e.Printer);
    text("job", e.Job);
    number("bytes", e.Bytes);
    j["ok"] = e.OK;
    text("error", e.Error);
    text("warn", e.Warn);
    text("printer_status", e.Status);
    number("ms", e.Ms);
    return j;
}

void historyAdd(printEntry record) {
    if (record.At.empty()) record.At = base::rfc3339Local(base::now());
    const std::string line = base::writeJson(toJson(record));
    if (base::mkdirAll(appDir(), 0700)) return;
    const std::string path = dataFile("prints.jsonl");
    std::string text = trimBeforeAppend(path, kHistoryTrim, kHistoryReadBytes) + line + "\n";
    if (base::Error e = appendOnce(path, text, false); e && e.text().starts_with("open "))
        base::logf("журнал попыток печати не записан: %v", e);
}

std::vector<std::string> historyTail(size_t n) {
    auto content = readOwnFileTail(dataFile("prints.jsonl"), kHistoryReadBytes);
    if (!content) return {};
    std::vector<std::string> records;
    for (auto& line : base::split(base::trimSpace(*content), "\n"))
        if (base::parseJson(line)) records.push_back(std::move(line));
    if (records.size() > n) records.erase(records.begin(), records.end() - static_cast<ptrdiff_t>(n));
    return records;
}

}  // namespace core
