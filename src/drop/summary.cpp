/*
 * Words the outcome of a batch and its progress line. dropSummary splits the results by Err and
 * keeps pointers into the caller's vector, which is enough because the text is finished before it
 * returns. Labels and warnings are gathered from printed files only.
 */
#include "drop/summary.h"

#include "base/format.h"
#include "drop/texts.h"

namespace drop {
namespace {

std::string_view files(long long n) { return pick(n, "файл", "файла", "файлов"); }

std::string printedText(const std::vector<const dropResult*>& printed, long long labels) {
    if (printed.size() == 1) return "Напечатал «" + printed[0]->Name + "»: " + labelsText(labels) + ".";
    const auto n = static_cast<long long>(printed.size());
    return base::format("Напечатал %d %s: %s.", n, files(n), labelsText(labels));
}

std::string failedText(const std::vector<const dropResult*>& failed, size_t printed, size_t total) {
    // Needs at least one failure; dropSummary calls this only when there is one.
    const dropResult& first = *failed[0];
    const std::string why = sentence(first.Err.text());
    if (total == 1) return "«" + first.Name + "» не напечатался. " + why;
    std::string text =
        base::format("Напечатал %d из %d. «%s» не напечатался. %s", printed, total, first.Name, why);
    // Only the first failure is named and explained. With three failures in five files the text
    // says 2 of 5 printed, then counts 2 others.
    if (failed.size() >= 2) {
        const auto others = static_cast<long long>(failed.size() - 1);
        // The verb follows the Russian plural, so 21 others take the singular too.
        const bool one = plural(others) == pluralForm::One;
        text += base::format(" И ещё %d %s %s.", others, files(others),
                             one ? "не напечатался" : "не напечатались");
    }
    return text;
}

}  // namespace

dropSummaryText dropSummary(const std::vector<dropResult>& results) {
    std::vector<const dropResult*> printed, failed;
    long long labels = 0;
    std::string firstWarning;
    for (const auto& r : results) {
        if (r.Err) {
            failed.push_back(&r);
            continue;
        }
        printed.push_back(&r);
        labels += r.Labels;
        // Only the first warning that is not empty gets into the text.
        if (firstWarning.empty()) firstWarning = r.Warn;
    }
    dropSummaryText out;
    // An empty batch has no failures and so counts as all printed.
    out.allPrinted = failed.empty();
    out.text =
        failed.empty() ? printedText(printed, labels) : failedText(failed, printed.size(), results.size());
    if (!firstWarning.empty()) out.text += " " + firstWarning;
    return out;
}

std::string dropProgress(size_t index, size_t count, const std::string& name) {
    if (count == 1) return "Печатаю «" + name + "»…";
    return base::format("Печатаю «%s», файл %d из %d…", name, index + 1, count);
}

}  // namespace drop
