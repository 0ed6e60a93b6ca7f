// A module beside the program, loaded with dlopen on first need.
#pragma once

#include <string>

namespace native {

// The entry function named entry of the module file name beside the
// program, or nullptr with why it would not load (the loader's own words).
void* moduleEntry(const char* name, const char* entry, std::string& why);

}  // namespace native
