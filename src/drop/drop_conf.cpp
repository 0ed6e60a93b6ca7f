/*
 * Reads and writes drop.json, which holds the chosen printer and the label settings per printer.
 * Each save rewrites the whole file, so a change to one part first loads the other under the file
 * lock. loadDropConf and saveDropConf take no lock themselves; the functions that change one part
 * hold it around both calls. Reading never fails: whatever cannot be used is replaced by empty
 * values or defaults.
 */
#include "drop/drop_conf.h"

#include "base/files.h"
#include "base/json_keys.h"
#include "core/data_dir.h"
#include "core/own_files.h"
#include "render/resolution.h"

namespace drop {
namespace {

constexpr auto kDropConfKeys =
    base::jsonKeys(base::jsonKey("printer", &dropConf::Printer, base::JsonWrite::OmitEmpty),
                   base::jsonKey("local", &dropConf::Local, base::JsonWrite::OmitEmpty));

bool decode(const base::Json& v, dropConf& out) { return base::decodeKeys(v, out, kDropConfKeys); }

base::Json toJson(const dropConf& conf) { return base::encodeKeys(conf, kDropConfKeys); }

}  // namespace

std::string dropChoicePath() { return core::dataFile("drop.json"); }

printers::PrinterSettings defaultSettings() {
    printers::PrinterSettings s;
    s.W = 58;
    s.H = 40;
    s.Gap = 2;
    s.DPI = 203;
    s.Flip = false;
    s.Protocol = "";
    s.Updated = 0;
    return s;
}

printers::PrinterSettings localSettings(const printers::PrinterSettingsTable& local,
                                        const std::string& printerID) {
    const auto it = local.find(printerID);
    // An entry without a usable size is dropped whole: with width 0 and 300 dpi the result is 58 ×
    // 40 at 203 dpi.
    if (it == local.end() || !(it->second.W > 0 && it->second.H > 0)) return defaultSettings();
    printers::PrinterSettings s = it->second;
    s.DPI = render::normDPI(static_cast<int>(s.DPI));
    return s;
}

// Broken JSON counts as empty; members of a wrong type are skipped one by one.
dropConf loadDropConf() {
    dropConf conf;
    auto text = core::readOwnFile(dropChoicePath());
    if (!text) return conf;
    auto parsed = base::parseJson(*text);
    if (parsed) (void)decode(*parsed, conf);
    return conf;
}

base::Error saveDropConf(const dropConf& conf) {
    // The first save may come before the data directory exists.
    if (auto e = base::mkdirAll(core::appDir(), 0700)) return e;
    return base::writeFileAtomic(dropChoicePath(), base::writeJsonIndented(toJson(conf), " "), 0600);
}

base::Error saveDropChoice(const std::string& printerID) {
    auto lock = base::lockFile(dropChoicePath());
    dropConf conf = loadDropConf();
    conf.Printer = printerID;
    return saveDropConf(conf);
}

base::Error saveLocal(const std::string& printerID, const printers::PrinterSettings& settings) {
    // Held until return, so it covers the read as well as the write.
    auto lock = base::lockFile(dropChoicePath());
    dropConf conf = loadDropConf();
    printers::PrinterSettings own = settings;
    // Own settings are stored with Updated at zero, whatever the caller passed.
    own.Updated = 0;
    conf.Local[printerID] = own;
    return saveDropConf(conf);
}

localChange updateLocal(const std::string& printerID,
                        const std::function<void(printers::PrinterSettings&)>& edit) {
    auto lock = base::lockFile(dropChoicePath());
    dropConf conf = loadDropConf();
    localChange out;
    const printers::PrinterSettings current = localSettings(conf.Local, printerID);
    out.settings = current;
    // Runs with the lock held, on a copy, so current stays as it was for the comparison below.
    edit(out.settings);
    out.settings.Updated = 0;
    // An edit that changes nothing writes nothing and returns no error.
    if (out.settings == current) return out;
    out.changed = true;
    conf.Local[printerID] = out.settings;
    // changed stays true when the save fails, so callers have to check err as well.
    out.err = saveDropConf(conf);
    return out;
}

}  // namespace drop
