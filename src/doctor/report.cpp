/*
 * Turns a flat list of findings into text for a person or JSON for a machine. The text path
 * gathers findings by printer ID into blocks, ranks blocks and their contents by verdict, then
 * renders each block under a heading. Outside text is escaped only while rendering, so grouping
 * and title lookup work on the raw IDs. The JSON path does no grouping or sorting.
 */
#include "doctor/report.h"

#include <algorithm>
#include <map>

#include "base/format.h"
#include "base/strings.h"
#include "printers/print.h"
#include "printers/titles.h"

namespace doctor {
namespace {

struct Block {
    std::string printerID;
    std::vector<Finding> findings;
    Verdict worst = Verdict::Ok;
};

std::vector<Block> blocksOf(const std::vector<Finding>& findings) {
    std::vector<Block> blocks;
    // The keys view the IDs inside the caller's findings, which outlive the map. The values are
    // indexes, not pointers, because the vector moves its blocks as it grows; they hold only until
    // the sort below.
    std::map<std::string_view, size_t> byID;  // thousands of printers: no search through the blocks
    for (const auto& f : findings) {
        auto [at, added] = byID.try_emplace(f.PrinterID, blocks.size());
        if (added) blocks.push_back(Block{f.PrinterID, {}, Verdict::Ok});
        Block& b = blocks[at->second];
        b.findings.push_back(f);
        b.worst = std::max(b.worst, f.verdict);
    }
    // Relies on Verdict being ordered Ok, Warning, Fault. The sorts are stable, so printers with
    // equal verdicts keep the order in which they were first examined.
    auto worstFirst = [](const auto& a, const auto& b) { return a.worst > b.worst; };
    std::stable_sort(blocks.begin(), blocks.end(), worstFirst);
    for (auto& b : blocks)
        std::stable_sort(b.findings.begin(), b.findings.end(),
                         [](const Finding& x, const Finding& y) { return x.verdict > y.verdict; });
    return blocks;
}

// IDs without a colon are the doctor's own blocks: the agent and the CUPS scheduler.
std::string heading(const std::string& id) {
    if (id.empty()) return "Агент Tolvane";
    if (id == "cups") return "Печать через CUPS";
    auto split = printers::splitID(id);
    if (!split) return id;
    std::string title = printers::printerTitle(id, split->scheme, split->rest);
    // When no better title is known, the ID stands alone instead of appearing twice, as in "x
    // (x)".
    return title == id ? id : base::format("%s (%s)", title, id);
}

const char* blockWord(Verdict v) {
    switch (v) {
        case Verdict::Ok:
            return "в порядке";
        case Verdict::Warning:
            return "есть предупреждения";
        case Verdict::Fault:
            return "не напечатает";
    }
    // Reached only by a value outside the enum; the switch has no default.
    return "";
}

// Queue names and the tools' complaints reach the texts unchanged; each line
// is escaped so none of them can add lines or control the terminal.
using base::escapeControls;

std::string problemLines(const Finding& f) {
    const char* word = f.verdict == Verdict::Fault ? "Неисправность" : "Внимание";
    std::string out =
        base::format("  %s — %s: %s\n", word, escapeControls(f.Check), escapeControls(f.Problem));
    if (!f.Fix.empty()) out += "    Что сделать: " + escapeControls(f.Fix) + "\n";
    return out;
}

std::string blockText(const Block& b) {
    std::string out = base::format("%s — %s\n", escapeControls(heading(b.printerID)), blockWord(b.worst));
    std::string fine;
    for (const auto& f : b.findings) {
        // Problems are written at once, while the names of passed checks are collected and come
        // last, on one line.
        if (f.verdict != Verdict::Ok) {
            out += problemLines(f);
            continue;
        }
        if (!fine.empty()) fine += ", ";
        fine += escapeControls(f.Check);
    }
    if (!fine.empty()) out += "  В порядке: " + fine + "\n";
    return out;
}

}  // namespace

std::string reportText(const std::vector<Finding>& findings) {
    if (findings.empty())
        return "Принтеры не найдены: подключите и включите принтер, затем проверьте «Настройки» → "
               "«Принтеры».\n";
    std::string out;
    for (const auto& b : blocksOf(findings)) {
        if (!out.empty()) out += "\n";
        out += blockText(b);
    }
    return out;
}

std::string reportJson(const std::vector<Finding>& findings) {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& f : findings) list.push_back(toJson(f));
    return base::writeJsonIndented(list) + "\n";
}

}  // namespace doctor
