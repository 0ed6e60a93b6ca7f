// Questions tests ask of a text where a gmock matcher does not fit (waits,
// counts, a case's expected yes or no).
#pragma once

#include <cstddef>
#include <string_view>

namespace testkit {

bool has(std::string_view text, std::string_view part);
// How often part occurs, overlapping occurrences counted.
size_t countOf(std::string_view text, std::string_view part);

}  // namespace testkit
