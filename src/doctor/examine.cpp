#include "doctor/examine.h"

#include <algorithm>

#include "base/format.h"
#include "base/strings.h"
#include "doctor/agent_check.h"
#include "doctor/cups_check.h"
#include "doctor/device_check.h"
#include "doctor/network_check.h"
#include "doctor/usb_check.h"
#include "printers/discover.h"
#include "printers/print.h"

namespace doctor {
namespace {

// A printer named by its ID alone: the rest of the ID is its name.
printers::PrinterInfo fromID(std::string_view id) {
    auto split = printers::splitID(id);
    if (!split) return {std::string(id), "", std::string(id)};
    return {std::string(id), split->scheme, split->rest};
}

// cups: the listings of the run, none for a printer examined on its own.
std::vector<Finding> examineOne(const printers::PrinterInfo& p, const CupsListings* cups) {
    auto split = printers::splitID(p.ID);
    const std::string scheme = split ? split->scheme : "";
    if (scheme == "tcp") return checkNetwork(p);
    if (scheme == "dev") return checkDevice(p);
    if (scheme == "cups") return cups ? cups->check(split->rest) : checkCups(split->rest);
    if (scheme == "usb") return checkUsb(p.ID, split->rest);
    const char* check = "вид принтера";
    const char* choose = "Выберите принтер из списка принтеров агента";
    if (!split) return {fault(p.ID, check, base::format("непонятный принтер %q", p.ID), choose, "")};
    if (scheme == "com" || scheme == "spool")
        return {fault(p.ID, check, "на этой системе такой порт не поддерживается", choose, "")};
    return {fault(p.ID, check, base::format("агент не умеет печатать на %q", scheme), choose, "")};
}

bool upperRune(char32_t r) { return (r >= U'A' && r <= U'Z') || (r >= U'А' && r <= U'Я') || r == U'Ё'; }
bool lowerRune(char32_t r) { return (r >= U'a' && r <= U'z') || (r >= U'а' && r <= U'я') || r == U'ё'; }

// The first letter in the other case: Latin and Cyrillic capitals and small
// letters lie 32 apart, Ё and ё outside that block.
std::string flipFirst(std::string_view text, size_t after) {
    size_t i = 0;
    const char32_t r = base::decodeRune(text, i);
    char32_t to = r == U'Ё' ? U'ё' : r == U'ё' ? U'Ё' : upperRune(r) ? r + 32 : r - 32;
    std::string out;
    base::appendRune(out, to);
    out += text.substr(after);
    return out;
}

// The problem opens the sentence with a capital.
std::string capitalFirst(std::string_view text) {
    size_t i = 0;
    if (text.empty() || !lowerRune(base::decodeRune(text, i))) return std::string(text);
    return flipFirst(text, i);
}

// The fix goes after a dash, so its capital comes down: a Russian verb's, not
// a name's (Tolvane) nor a word in capitals (CUPS, ОС).
std::string smallFirst(std::string_view text) {
    size_t i = 0;
    if (text.empty()) return "";
    const char32_t first = base::decodeRune(text, i);
    if (!upperRune(first) || first < 0x400) return std::string(text);
    size_t j = i;
    if (i < text.size() && upperRune(base::decodeRune(text, j))) return std::string(text);
    return flipFirst(text, i);
}

// Several fixes joined as sentences become one sentence of clauses.
std::string oneClause(std::string_view text) {
    std::string rest(base::trimSpace(text));
    while (!rest.empty() && rest.back() == '.') rest.pop_back();
    std::string out;
    for (size_t at; (at = rest.find(". ")) != std::string::npos; rest.erase(0, at + 2))
        out += (out.empty() ? rest.substr(0, at) : smallFirst(rest.substr(0, at))) + "; ";
    return out + (out.empty() ? rest : smallFirst(rest));
}

bool hasQueue(const std::vector<printers::PrinterInfo>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const printers::PrinterInfo& p) { return p.Kind == "cups"; });
}

}  // namespace

std::vector<Finding> examinePrinter(std::string_view printerID) {
    return examineOne(fromID(printerID), nullptr);
}

std::string faultSentence(const std::vector<Finding>& findings) {
    for (const auto& f : findings) {
        if (f.verdict != Verdict::Fault) continue;
        std::string text = capitalFirst(oneClause(f.Problem));
        if (text.empty()) continue;
        if (const std::string fix = oneClause(f.Fix); !fix.empty()) text += " — " + smallFirst(fix);
        return text + ".";
    }
    return "";
}

std::vector<Finding> examinePrinters(const core::Config& cfg, std::string_view printerID) {
    CupsListings cups;
    std::vector<printers::PrinterInfo> list = printers::Discover(cfg, cups.printers());
    const bool every = printerID.empty();
    if (!every) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const printers::PrinterInfo& p) { return p.ID == printerID; });
        list = {it == list.end() ? fromID(printerID) : *it};
    }
    if (hasQueue(list)) {
        auto split = printers::splitID(printerID);
        cups.listDetails(every || !split ? std::nullopt : std::optional<std::string_view>(split->rest));
    }
    const auto lastPrinted = lastPrints();
    std::vector<Finding> out;
    for (const auto& p : list) {
        auto found = examineOne(p, &cups);
        out.insert(out.end(), found.begin(), found.end());
        if (auto last = lastPrinted.find(p.ID); last != lastPrinted.end()) out.push_back(last->second);
    }
    // A stopped scheduler hides every queue from discovery, so it is named on its own.
    if (every && !hasQueue(list))
        if (auto down = cups.schedulerDown()) out.push_back(*down);
    if (every) {
        auto agent = checkAgent(cfg);
        out.insert(out.end(), agent.begin(), agent.end());
    }
    return out;
}

}  // namespace doctor
