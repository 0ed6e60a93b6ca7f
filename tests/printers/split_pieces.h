// Test help: a job cut into pieces of a given size, as a streamed drop hands
// it to the print ways.
#pragma once

#include <string>

#include "printers/pieces.h"

namespace printers::fixtures {

inline NextPiece splitPieces(std::string job, size_t size) {
    return [job = std::move(job), size, at = size_t{0}](std::string& out) mutable -> base::Result<bool> {
        if (at >= job.size()) return false;
        out = job.substr(at, size);
        at += out.size();
        return true;
    };
}

}  // namespace printers::fixtures
