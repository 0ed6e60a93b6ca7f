// The release version order: numeric parts first, then the tag after "-",
// a version without a tag being the greater.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace release {

struct VersionParts {
    std::vector<int64_t> numbers;
    std::string tag;
};

// -1, 0 or +1 as a is older than, equal to or newer than b.
int Compare(std::string_view a, std::string_view b);
VersionParts split(std::string_view version);

}  // namespace release
