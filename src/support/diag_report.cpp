/*
 * Collects the agent's settings, the chosen print target, the printers, recent history, the log's
 * end and the last dropped file into one report. The home folder is masked in history and log text
 * as they are read; secrets are masked once the JSON is complete. The doctor's output and the file
 * travel outside that JSON and are masked on their own. The summary is both a field of the report
 * and a separate string, taken from the masked JSON.
 */
#include "support/diag_report.h"

#include "base/clock.h"
#include "base/time.h"
#include "core/build_settings.h"
#include "core/data_dir.h"
#include "core/journal.h"
#include "drop/drop_conf.h"
#include "drop/last_drop.h"
#include "printers/printer_settings.h"
#include "printers/titles.h"
#include "support/chat.h"
#include "support/diag_text.h"

namespace support {
namespace {

constexpr size_t kJournalEntries = 20;

// A missing member gives "". The decoder's error is dropped on purpose: a damaged history entry
// should cost a word in the report, not the report itself.
std::string textOf(const base::Json& entry, std::string_view key) {
    std::string text;
    if (const base::Json* m = base::member(entry, key)) (void)base::decode(*m, text);
    return text;
}

// Returns a tail for the summary, starting with its own "; ", or "" when the entry is not a JSON
// object, so the caller can append it without a check.
std::string lastPrint(const std::string& raw) {
    auto entry = base::parseJson(raw);
    if (!entry || !entry->is_object()) return "";
    const std::string object =
        textOf(*entry, "kind") == "job" ? "задание из приложения" : "«" + textOf(*entry, "file") + "»";
    // Stays false when "ok" is missing or unreadable, so such an entry is told as a failed print.
    bool ok = false;
    if (const base::Json* m = base::member(*entry, "ok")) (void)base::decode(*m, ok);
    if (ok) return "; последняя печать: " + object + " напечатан";
    std::string error = textOf(*entry, "error");
    // The text goes into the middle of a sentence: "Нет бумаги." becomes "Нет бумаги". One period
    // is removed at most.
    if (error.ends_with('.')) error.pop_back();
    return "; последняя печать: " + object + " — " + error;
}

base::OrderedJson tableJson(const printers::PrinterSettingsTable& table) {
    base::OrderedJson out = base::OrderedJson::object();
    for (const auto& [id, s] : table) out[id] = printers::toJson(s);
    return out;
}

// A failed choice still yields the full set of keys, filled from a default dropTarget, plus
// "error". Readers of the report can rely on the same shape in both cases.
base::OrderedJson targetJson(const base::Result<drop::dropTarget>& target) {
    base::OrderedJson t = base::OrderedJson::object();
    const drop::dropTarget empty;
    const drop::dropTarget& d = target ? *target : empty;
    t["printer"] = d.Printer;
    t["from"] = d.PrinterFrom;
    t["source"] = d.SettingsFrom;
    t["settings"] = printers::toJson(d.Settings);
    t["protocol"] = d.Protocol;
    t["protocol_from"] = d.ProtocolFrom;
    if (!target) t["error"] = target.error().text();
    return t;
}

base::OrderedJson printerList(const PrinterList& printers) {
    // Made for the whole list at once and matched to it by index, so the loop must not skip or
    // reorder printers.
    const auto titles = printers::printerTitles(printers);
    base::OrderedJson list = base::OrderedJson::array();
    for (size_t i = 0; i < printers.size(); ++i) {
        base::OrderedJson p = base::OrderedJson::object();
        p["id"] = printers[i].ID;
        p["kind"] = printers[i].Kind;
        p["name"] = printers[i].Name;
        p["title"] = titles[i];
        p["protocol_guess"] = printers::guessProtocol(printers[i].ID);
        // Announced on the network, not added by the seller.
        if (printers[i].Found) p["found"] = true;
        list.push_back(std::move(p));
    }
    return list;
}

// The entries' own texts with the home folder masked.
std::vector<std::string> maskedHistory(const std::string& home) {
    std::vector<std::string> history = core::historyTail(kJournalEntries);
    // Masked as raw text before parsing, so both the summary and the journal are built from clean
    // entries.
    for (auto& raw : history) raw = scrubHome(raw, home);
    return history;
}

// Entries that do not parse are left out, so the list can be shorter than the history it came
// from.
base::OrderedJson journalList(const std::vector<std::string>& history) {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& raw : history)
        if (auto entry = base::parseJson(raw)) list.push_back(std::move(*entry));
    return list;
}

// The bearer token and every chat pass as "***"; the server URL without
// its user-info. The log holds them in lines written long ago.
std::vector<Secret> secretsOf(const core::Config& cfg) {
    // Pairs of the text to find and the text to put in its place. Empty tokens are left out, as
    // there is nothing to look for.
    std::vector<Secret> secrets;
    if (std::string token = cfg.token(); !token.empty()) secrets.push_back({token, "***"});
    for (auto& token : chatTokensSeen())
        if (!token.empty()) secrets.push_back({token, "***"});
    // Added only when removing the user-info changes the address; otherwise the pair would replace
    // a text with itself.
    if (std::string bare = withoutUserInfo(cfg.Server); bare != cfg.Server)
        secrets.push_back({cfg.Server, bare});
    return secrets;
}

}  // namespace

// Joins version, system, target and last print, and cuts the finished line last, so the limit
// covers the whole of it. A long printer name therefore costs the end of the line, the last print
// first.
std::string diagSummary(std::string_view os, const base::Result<drop::dropTarget>& target,
                        const printers::NameTable& names, const std::vector<std::string>& history) {
    std::string s = "Tolvane " + std::string(core::kVersion) + ", " + std::string(os);
    if (!target) {
        s += "; принтер не выбран";
    } else {
        s += "; принтер «" + printers::printerName(names, target->Printer) + "», " +
             drop::targetParts(*target);
        if (target->SettingsFrom == "local") s += " (свои настройки)";
    }
    // History runs oldest first, so the back is the latest print.
    if (!history.empty()) s += lastPrint(history.back());
    return cutSummary(s);
}

diagReport buildDiag(const core::Config& cfg, const PrinterList& printers,
                     const std::vector<std::string>& features, const std::string& doctor) {
    const std::string home = core::homeDir();
    const std::string os = core::osVersion();
    const auto server = printers::loadPrinterSettings();
    const drop::dropConf conf = drop::loadDropConf();
    // The target is worked out anew from the server's settings, the saved printer choice and the
    // local settings, so the report tells what a drop would use now.
    const auto target = drop::chooseTarget(server, conf.Printer, conf.Local);
    // The summary names the last file too, so it reads the masked entries.
    const auto history = maskedHistory(home);
    const auto last = drop::lastDrop();

    base::OrderedJson r = base::OrderedJson::object();
    r["summary"] = diagSummary(os, target, printers::printerNames(printers), history);
    r["version"] = core::kVersion;
    r["os"] = os;
    r["platform"] = core::kSystemName;
    r["compiler"] = "g++ " __VERSION__;
    r["device"] = cfg.device();
    r["server"] = withoutUserInfo(cfg.Server);
    r["at"] = base::rfc3339Local(base::now());
    r["target"] = targetJson(target);
    r["choice"] = conf.Printer;
    r["settings"] = tableJson(server);
    r["local"] = tableJson(conf.Local);
    r["paired"] = cfg.paired();
    r["printers"] = printerList(printers);
    r["journal"] = journalList(history);
    r["log"] = logTail(core::dataFile("agent.log"), home);
    // null tells "no file dropped yet" apart from a description with empty fields; "features"
    // below uses null in the same way.
    r["last_file"] = last ? base::OrderedJson(last->description) : base::OrderedJson(nullptr);
    r["features"] = features.empty() ? base::OrderedJson(nullptr) : base::OrderedJson(features);

    const auto secrets = secretsOf(cfg);
    // Runs over the finished JSON, so a field added to the report belongs above this line; one
    // added later would go out unmasked.
    maskSecrets(r, secrets);
    diagReport out{std::move(r), "", "", "", ""};
    // Read back from the report and not from diagSummary, because this copy has been masked. It is
    // later written to the log and the chat.
    out.summary = out.report["summary"].get<std::string>();
    // Device paths and evidence can name the home folder, as the history does.
    if (!doctor.empty()) out.doctor = maskSecrets(scrubHome(doctor, home), secrets);
    // The name and the bytes are separate from the report's JSON and need their own pass. A file
    // that contains a secret is therefore sent with the replacement in it, not byte for byte.
    if (last) {
        out.fileName = maskSecrets(textOf(last->description, "name"), secrets);
        out.fileBytes = maskSecrets(last->bytes, secrets);
    }
    return out;
}

}  // namespace support
