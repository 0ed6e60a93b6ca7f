/*
 * Keeps the settings table in a JSON file and reads it back. One key table serves both decoding
 * and encoding, so the two cannot drift apart. A save compares its bytes first with those this
 * process last saved, then with the file, and writes only if both differ.
 */
#include "printers/printer_settings.h"

#include <mutex>

#include "base/files.h"
#include "base/json_keys.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace printers {
namespace {

struct LastSave {
    std::mutex mu;
    std::string path, json;
};

LastSave& lastSave() {
    static LastSave s;
    return s;
}

constexpr auto kSettingsKeys =
    base::jsonKeys(base::jsonKey("w", &PrinterSettings::W), base::jsonKey("h", &PrinterSettings::H),
                   base::jsonKey("gap", &PrinterSettings::Gap), base::jsonKey("dpi", &PrinterSettings::DPI),
                   base::jsonKey("flip", &PrinterSettings::Flip),
                   base::jsonKey("protocol", &PrinterSettings::Protocol, base::JsonWrite::OmitEmpty),
                   base::jsonKey("updated", &PrinterSettings::Updated));

}  // namespace

bool decode(const base::Json& v, PrinterSettings& out) { return base::decodeKeys(v, out, kSettingsKeys); }

base::OrderedJson toJson(const PrinterSettings& s) { return base::encodeKeys(s, kSettingsKeys); }

std::string printerSettingsPath() { return core::dataFile("printer-settings.json"); }

base::Error savePrinterSettings(const PrinterSettingsTable& table) {
    base::OrderedJson j = base::OrderedJson::object();
    for (const auto& [id, settings] : table) j[id] = toJson(settings);
    const std::string json = base::writeJsonIndented(j, " ");
    const std::string path = printerSettingsPath();

    auto& last = lastSave();
    // Held through the read and the write, so that two saves cannot interleave and leave the
    // remembered bytes different from the file's.
    std::lock_guard lock(last.mu);
    // The path is compared too: the same bytes still have to be written when the data directory is
    // another one.
    if (last.path == path && last.json == json) return {};
    auto old = core::readOwnFile(path);
    if (!old || *old != json) {
        if (base::Error e = base::mkdirAll(core::appDir(), 0700)) return e;
        if (base::Error e = base::writeFileAtomic(path, json, 0600)) return e;
    }
    // Remembered only after success, so a failed write is tried again at the next save.
    last.path = path;
    last.json = json;
    return {};
}

PrinterSettingsTable loadPrinterSettings() {
    PrinterSettingsTable table;
    auto text = core::readOwnFile(printerSettingsPath());
    if (!text) return table;
    (void)base::decodeText(*text, table);
    return table;
}

}  // namespace printers
