/*
 * Prints the files named on the command line as one batch and reports it once: the summary goes to
 * standard output with status 0, or to standard error with status 1 if any file failed.
 */
#include "drop/drop_cli.h"

#include <cstdio>

#include "base/log.h"
#include "drop/drop_run.h"
#include "drop/summary.h"

namespace drop {

void dropBox(std::string_view text, bool isError) {
    std::FILE* out = isError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

int dropCLI(core::Config& cfg, const std::vector<std::string>& paths) {
    base::logf("печать перетаскиванием: %d файлов из командной строки", paths.size());
    const dropSummaryText summary = dropSummary(printDropped(cfg, paths, "cli"));
    dropBox(summary.text, !summary.allPrinted);
    return summary.allPrinted ? 0 : 1;
}

}  // namespace drop
