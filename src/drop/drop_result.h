// The outcome of one dropped file, as the batch summary needs it.
#pragma once

#include <string>

#include "base/error.h"

namespace drop {

struct dropResult {
    std::string Name;  // the file's own name, without folders
    long long Labels = 0;
    std::string Warn;
    base::Error Err;       // empty when the file printed
    std::string FailedOn;  // the printer, when it was the printer that failed
};

}  // namespace drop
