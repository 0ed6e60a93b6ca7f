// A dropped file turned into what its printer is sent: bitmap labels for
// pictures and PDF pages, printer files as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "drop/drop_target.h"
#include "render/pdf_pages.h"

namespace drop {

struct dropJob {
    std::string Kind;    // detectKind's answer
    std::string Format;  // the target's language
    std::string Data;
    long long Pages = 0;
    std::vector<render::pageSize> Sizes;  // millimetres; none for a printer file
    std::string Warn;
};

// The job comes back with the error too: Kind and Format are always set, and
// a PDF whose pages were read keeps Pages and Sizes, for the history.
struct builtDrop {
    dropJob job;
    base::Error err;
};

builtDrop buildDrop(std::string_view name, std::string_view bytes, const dropTarget& target);

}  // namespace drop
