/*
 * Prints one batch of dropped files and keeps the window's status line in step with it. dropFiles
 * claims the batch with beginBatch, runBatch prints through printDropped with a progress line
 * before each file, and the summary goes up after endBatch. The settings are taken once, so a
 * batch prints with one configuration from start to end.
 */
#include "drop/drop_files.h"

#include <algorithm>
#include <exception>

#include "base/log.h"
#include "base/strings.h"
#include "drop/app_calls.h"
#include "drop/drop_run.h"
#include "drop/summary.h"
#include "native/bridge.h"

namespace drop {
namespace {

// The summary, or the internal-failure text when the batch broke off.
dropSummaryText runBatch(const core::Config& cfg, const std::vector<std::string>& paths, bool fromDock) {
    const auto progress = [](size_t index, size_t count, const std::string& name) {
        appCalls().setDrop(dropProgress(index, count, name), false);
    };
    try {
        auto results = printDropped(cfg, paths, fromDock ? "dock" : "window", progress);
        // The summary names the first failure only, so only its printer is looked at.
        auto failed =
            std::find_if(results.begin(), results.end(), [](const dropResult& r) { return !r.Err.ok(); });
        // An empty FailedOn means the printer was not what failed, so the error keeps its own
        // words, as it does when explainFailure has nothing to say.
        if (failed != results.end() && !failed->FailedOn.empty())
            if (std::string why = appCalls().explainFailure(failed->FailedOn); !why.empty())
                failed->Err = base::Error(why);
        // failed points into results, so the text replaced above is the one the summary reads.
        return dropSummary(results);
    } catch (const std::exception& e) {
        base::logf("печать перетаскиванием остановилась: %v", std::string(e.what()));
    } catch (...) {
        base::logf("печать перетаскиванием остановилась: %v", "неизвестная ошибка");
    }
    // An exception from printing ends as an ordinary value, so dropFiles still reaches endBatch;
    // otherwise later drops would find the batch still claimed.
    return {.text = kPrintStopped, .allPrinted = false};
}

}  // namespace

std::vector<std::string> droppedPaths(const std::string& joined) {
    std::vector<std::string> paths;
    for (auto& line : base::split(joined, "\n"))
        if (!line.empty()) paths.push_back(std::move(line));
    return paths;
}

void dropFiles(const std::vector<std::string>& paths, bool fromDock) {
    if (paths.empty()) return;
    if (fromDock) zt_ui_show();
    // A refusal returns without endBatch: the claim belongs to the batch that is still running.
    if (!appCalls().beginBatch()) {
        appCalls().setDrop(kStillPrinting, true);
        return;
    }
    const core::Config* cfg = appCalls().config();
    const core::Config fallback;
    const dropSummaryText summary = runBatch(cfg ? *cfg : fallback, paths, fromDock);
    appCalls().endBatch();
    appCalls().setDrop(summary.text, !summary.allPrinted);
}

}  // namespace drop
