// Printer settings from the server: kept in the app record for the window,
// in config.json for the `test` command, and in the two local copies for
// rotation and drop printing.
#include "app/app.h"
#include "app/flips.h"
#include "base/log.h"

namespace app {
namespace {

// A printer missing from the stored table counts as all zeros.
bool sameSettings(const std::map<std::string, core::LabelSize>& stored,
                  const std::map<std::string, core::LabelSize>& incoming) {
    if (stored.size() != incoming.size()) return false;
    for (const auto& [id, size] : incoming) {
        auto it = stored.find(id);
        core::LabelSize old = it == stored.end() ? core::LabelSize{} : it->second;
        if (old != size) return false;
    }
    return true;
}

}  // namespace

void App::applySettings(const ::printers::PrinterSettingsTable& table) {
    // The job loop and the save tasks apply answers at the same time; one at
    // a time, the record and the three files all hold the same answer.
    std::lock_guard whole(m_settingsMu);
    std::map<std::string, core::LabelSize> sizes;
    std::map<std::string, savedSize> saved;
    FlipTable flips;
    for (const auto& [id, s] : table) {
        sizes[id] = {s.W, s.H, s.Gap};
        saved[id] = {s.W, s.H, s.Gap, s.Updated, s.Flip};
        if (s.Flip) flips[id] = true;
    }
    saveFlips(flips);
    // Every poll saves the copy again; on a full or read-only disk the log
    // gets one line when the saves start failing, not one per poll.
    base::Error copy = ::printers::savePrinterSettings(table);
    if (copy && !m_settingsCopyFailing) base::logf("настройки принтеров для разбора не сохранены: %v", copy);
    m_settingsCopyFailing = static_cast<bool>(copy);

    std::lock_guard lock(mu);
    settings = std::move(saved);
    // A save that failed is tried again at the next poll, so config.json
    // catches up once the disk takes writes again.
    if (sameSettings(cfg->Settings, sizes) && !m_configFailing) return;
    cfg->Settings = std::move(sizes);
    base::Error e = cfg->save();
    if (e && !m_configFailing) base::logf("настройки принтеров не сохранены: %v", e);
    m_configFailing = static_cast<bool>(e);
}

}  // namespace app
