// The doctor's findings as a seller reads them and as support reads them.
#pragma once

#include <string>
#include <vector>

#include "doctor/finding.h"

namespace doctor {

// One block per printer, the printers with a fault first, then those with a
// warning; inside a block the faults first. Checks that passed share a line.
std::string reportText(const std::vector<Finding>& findings);

// Every finding, in the order examined, as a JSON array.
std::string reportJson(const std::vector<Finding>& findings);

}  // namespace doctor
