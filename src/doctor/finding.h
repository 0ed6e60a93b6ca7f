// What the doctor found about one printer: one finding per check, with
// the texts a seller reads and the evidence support reads.
#pragma once

#include <string>
#include <vector>

#include "base/json.h"

namespace doctor {

enum class Verdict { Ok, Warning, Fault };

struct Finding {
    std::string PrinterID;
    std::string Check;  // what was checked, for people
    Verdict verdict = Verdict::Ok;
    std::string Problem;   // one line: what is wrong ("" when ok)
    std::string Fix;       // one line: what to do ("" when ok)
    std::string Evidence;  // the tool's line, the status byte, the errno
};

Finding passed(std::string printerID, std::string check, std::string evidence);
Finding warning(std::string printerID, std::string check, std::string problem, std::string fix,
                std::string evidence);
Finding fault(std::string printerID, std::string check, std::string problem, std::string fix,
              std::string evidence);

// "ok", "warning" or "fault".
const char* verdictWord(Verdict v);
bool anyFault(const std::vector<Finding>& findings);

base::OrderedJson toJson(const Finding& f);

}  // namespace doctor
