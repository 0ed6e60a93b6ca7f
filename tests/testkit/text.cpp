/*
 * Exact, case-sensitive substring searches.
 */
#include "testkit/text.h"

namespace testkit {

bool has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

size_t countOf(std::string_view text, std::string_view part) {
    size_t n = 0;
    // Steps one character past each hit: "aa" in "aaa" is found at 0 and 1, giving 2.
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace testkit
