#include "drop/drop_files.h"

#include <exception>

#include "app/app.h"
#include "base/log.h"
#include "base/strings.h"
#include "drop/drop_run.h"
#include "drop/summary.h"
#include "native/bridge.h"

namespace drop {
namespace {

// The summary, or the internal-failure text when the batch broke off.
std::string runBatch(app::App& a, const core::Config& cfg, const std::vector<std::string>& paths,
                     bool fromDock) {
    const auto progress = [&a](size_t index, size_t count, const std::string& name) {
        a.setDrop(dropProgress(index, count, name));
    };
    try {
        return dropSummary(printDropped(cfg, paths, fromDock ? "dock" : "window", progress)).text;
    } catch (const std::exception& e) {
        base::logf("печать перетаскиванием остановилась: %v", std::string(e.what()));
    } catch (...) {
        base::logf("печать перетаскиванием остановилась: %v", "неизвестная ошибка");
    }
    return kPrintStopped;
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
    app::App& a = app::theApp();
    const core::Config* cfg = nullptr;
    bool busy = false;
    {
        std::lock_guard lock(a.mu);
        busy = a.dropBusy;
        a.dropBusy = true;
        cfg = a.cfg;
    }
    if (busy) {
        a.setDrop(kStillPrinting);
        return;
    }
    const core::Config fallback;
    const std::string text = runBatch(a, cfg ? *cfg : fallback, paths, fromDock);
    {
        std::lock_guard lock(a.mu);
        a.dropBusy = false;
    }
    a.setDrop(text);
}

}  // namespace drop

extern "C" void goDropFiles(const char* paths, int32_t source) {
    std::vector<std::string> list = drop::droppedPaths(paths ? paths : "");
    const bool fromDock = source != 0;
    app::theApp().tasks.spawn([list = std::move(list), fromDock] { drop::dropFiles(list, fromDock); });
}
