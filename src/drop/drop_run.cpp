#include "drop/drop_run.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <mutex>

#include "base/clock.h"
#include "base/file_copy.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "core/journal.h"
#include "drop/app_calls.h"
#include "drop/drop_conf.h"
#include "drop/drop_job.h"
#include "drop/file_kind.h"
#include "drop/last_drop.h"
#include "drop/texts.h"
#include "printers/print.h"
#include "printers/print_lock.h"

namespace drop {
namespace {

constexpr const char* kTooLarge = "Файл больше 64 МБ, это не похоже на этикетки.";
constexpr const char* kInternalFault =
    "Этот файл не напечатался из-за внутренней ошибки. Попробуйте ещё раз, а если повторится — напишите в "
    "поддержку.";
constexpr const char* kUpdating = "Tolvane сейчас обновляется. Перетащите файл ещё раз через минуту.";

// The file's bytes as a mapped copy: a large picture brings in only the
// rows its label shows.
base::Result<base::FileCopy> readDropped(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return base::fail(base::errorf("Файл не открывается: %v", base::sysError("stat", path)));
    if (S_ISDIR(st.st_mode)) return base::fail("Это папка. Перетащите сами файлы этикеток.");
    if (st.st_size > kMaxDropBytes) return base::fail(kTooLarge);
    if (st.st_size == 0) return base::fail("Файл пустой.");
    // The file may have grown since the look at its size: the read is bounded too.
    auto bytes = base::FileCopy::of(path, kMaxDropBytes);
    if (!bytes && bytes.error().is(base::kFileTooLarge)) return base::fail(kTooLarge);
    if (!bytes) return base::fail(base::errorf("Файл не открывается: %v", bytes.error()));
    return bytes;
}

void recordTarget(const dropTarget& t, core::printEntry& entry) {
    entry.Printer = t.Printer;
    entry.Protocol = t.Protocol;
    entry.ProtocolFrom = t.ProtocolFrom;
    entry.DPI = t.dpi();
    entry.Flip = t.Settings.Flip;
    if (t.hasRoll()) entry.Roll = sizeText(t.Settings.W, t.Settings.H);
}

void recordJob(const dropJob& job, core::printEntry& entry) {
    entry.Pages = job.Pages;
    entry.Sizes.clear();
    entry.Sizes.reserve(job.Sizes.size());
    for (size_t i = 0; i < job.Sizes.size(); ++i) {
        // Labels mostly come in runs of one size: the text is written once a run.
        const bool same = i > 0 && job.Sizes[i] == job.Sizes[i - 1];
        entry.Sizes.push_back(same ? entry.Sizes.back() : sizeText(job.Sizes[i].width, job.Sizes[i].height));
    }
}

// The file's way from its copy to the printer; fills the entry as it goes.
base::Error printCopy(const core::Config& cfg, const std::string& name, const base::FileCopy& copy,
                      core::printEntry& entry, dropResult& result) {
    const std::string_view bytes = copy.bytes();
    entry.Type = detectKind(name, bytes);
    const dropConf conf = loadDropConf();
    auto target = chooseTarget(printers::loadPrinterSettings(), conf.Printer, conf.Local);
    if (!target) return target.error();
    recordTarget(*target, entry);
    // A PDF reads the copy's file, not its mapping: its page tree's walk
    // would bring every page of the mapping in.
    auto [job, err] = buildDrop(name, bytes, *target, copy.fd());
    recordJob(job, entry);
    if (err) return err;
    result.Labels = job.Pages;
    result.Warn = job.Warn;
    if (printers::workPaused()) return base::Error(kUpdating);
    std::lock_guard lock(printers::printLock());
    base::Error made;
    auto pieces = [&, next = jobPieces(job)](std::string& out) -> base::Result<bool> {
        auto more = next(out);
        if (!more) made = more.error();
        if (more && *more) entry.Bytes += static_cast<int64_t>(out.size());
        return more;
    };
    const printers::PrintResult printed = printers::PrintPieces(cfg, target->Printer, job.Format, pieces);
    entry.Status = printed.status;
    // A page that failed to render stops the job with its own words.
    if (made) return made;
    if (printed.error) {
        result.FailedOn = target->Printer;
        return base::Error(sentence(printed.error.text()));
    }
    return {};
}

}  // namespace

dropResult printDroppedFile(const core::Config& cfg, const std::string& path, const std::string& mode) {
    const base::MonoTime start = base::monoNow();
    dropResult result;
    result.Name = base::baseName(path);
    core::printEntry entry;
    entry.Kind = "drop";
    entry.Mode = mode;
    entry.File = result.Name;

    auto bytes = readDropped(path);
    result.Err = bytes ? printCopy(cfg, result.Name, *bytes, entry, result) : bytes.error();

    entry.OK = result.Err.ok();
    entry.Error = result.Err.text();
    entry.Warn = result.Warn;
    entry.Ms = std::chrono::duration_cast<std::chrono::milliseconds>(base::monoNow() - start).count();
    if (result.Err)
        base::logf("печать перетаскиванием %q: %v", result.Name, result.Err);
    else
        base::logf("печать перетаскиванием %q: %d байт на %s", result.Name, entry.Bytes, entry.Printer);
    const std::string printer = entry.Printer;
    core::historyAdd(std::move(entry));
    if (result.Err.ok()) appCalls().printed(printer, static_cast<int>(result.Labels));
    // From the copy's file too: reading the mapping would bring all of it in.
    if (bytes) saveLastDrop(result.Name, bytes->bytes(), result.Err, bytes->fd());
    return result;
}

namespace {

// A fault inside one file's way (out of memory, a library throwing) fails
// that file alone, for the command line's batch as for the window's.
dropResult printOneCaught(const core::Config& cfg, const std::string& path, const std::string& mode) {
    std::string what = "неизвестная ошибка";
    try {
        return printDroppedFile(cfg, path, mode);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    base::logf("печать перетаскиванием %q остановилась: %v", base::baseName(path), what);
    dropResult failed;
    failed.Name = base::baseName(path);
    failed.Err = base::Error(kInternalFault);
    return failed;
}

}  // namespace

std::vector<dropResult> printDropped(const core::Config& cfg, const std::vector<std::string>& paths,
                                     const std::string& mode, const dropProgressFn& progress) {
    std::vector<dropResult> results;
    results.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (progress) progress(i, paths.size(), base::baseName(paths[i]));
        results.push_back(printOneCaught(cfg, paths[i], mode));
    }
    return results;
}

}  // namespace drop
