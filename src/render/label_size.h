// A label size typed by a person: "58x40", "58,5 × 40", "100Х150".
#pragma once

#include <string_view>

namespace render {

struct parsedSize {
    bool found = false;
    double width = 0, height = 0, gap = 0;  // millimetres; the gap is always 2 when found
    bool outOfRange = false;                // a size in form, but outside the limits below
};

// Found only for 10..120 mm wide and 10..300 mm high.
parsedSize parseSize(std::string_view text);

}  // namespace render
