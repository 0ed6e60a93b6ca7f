// A job handed to a print way piece by piece (a label at a time), so the
// printer starts on the first label while the next ones are still made.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace printers {

// Replaces out with the next piece and answers true, or answers false after
// the last one. An error stops the job where it is; the way returns it as is.
using NextPiece = std::function<base::Result<bool>(std::string& out)>;

// Called once the printer has taken every byte of the job, before any wait
// for its status: what must survive a crash right after printing (the
// journal line) is written here rather than a status wait later.
using Accepted = std::function<void()>;

// The whole job as its one piece.
inline NextPiece onePiece(std::string_view bytes) {
    return [bytes, given = false](std::string& out) mutable -> base::Result<bool> {
        if (given) return false;
        given = true;
        out.assign(bytes);
        return true;
    };
}

}  // namespace printers
