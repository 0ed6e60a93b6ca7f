// A module of the native layer beside the program, loaded on first need.
#pragma once

#include <string>

namespace native {

// The address of entry in the module file (a name such as
// "libtolvane-window.so") in the program's folder, or nullptr with why set.
void* moduleEntry(const char* file, const char* entry, std::string& why);

}  // namespace native
