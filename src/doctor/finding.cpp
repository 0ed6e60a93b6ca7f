/*
 * Builds findings and converts them for their readers: a word for each verdict, a yes or no for
 * the exit status, and a JSON object. Each builder sets the verdict itself, and passed() leaves
 * the problem and the fix empty.
 */
#include "doctor/finding.h"

#include <algorithm>

namespace doctor {

Finding passed(std::string printerID, std::string check, std::string evidence) {
    return {std::move(printerID), std::move(check), Verdict::Ok, "", "", std::move(evidence)};
}

// The braces fill Finding in the order its fields are declared. Swapping two of its string fields
// would still compile and would put texts in the wrong place.
Finding warning(std::string printerID, std::string check, std::string problem, std::string fix,
                std::string evidence) {
    return {std::move(printerID), std::move(check), Verdict::Warning,
            std::move(problem),   std::move(fix),   std::move(evidence)};
}

Finding fault(std::string printerID, std::string check, std::string problem, std::string fix,
              std::string evidence) {
    return {std::move(printerID), std::move(check), Verdict::Fault,
            std::move(problem),   std::move(fix),   std::move(evidence)};
}

const char* verdictWord(Verdict v) {
    switch (v) {
        case Verdict::Ok:
            return "ok";
        case Verdict::Warning:
            return "warning";
        case Verdict::Fault:
            return "fault";
    }
    // Reached only by a value outside the enumerators, which then reads as a fault.
    return "fault";
}

// Warnings do not count, and an empty list gives false.
bool anyFault(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.verdict == Verdict::Fault; });
}

base::OrderedJson toJson(const Finding& f) {
    base::OrderedJson j = base::OrderedJson::object();
    j["printer_id"] = f.PrinterID;
    j["check"] = f.Check;
    j["verdict"] = verdictWord(f.verdict);
    j["problem"] = f.Problem;
    j["fix"] = f.Fix;
    j["evidence"] = f.Evidence;
    return j;
}

}  // namespace doctor
