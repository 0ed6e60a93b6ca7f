// The one-sentence Russian texts that tell the user how a batch went.
#pragma once

#include <string>
#include <vector>

#include "drop/drop_result.h"

namespace drop {

struct dropSummaryText {
    std::string text;
    bool allPrinted = false;
};

dropSummaryText dropSummary(const std::vector<dropResult>& results);
// The status line while file index (from 0) of count is printing.
std::string dropProgress(size_t index, size_t count, const std::string& name);

}  // namespace drop
