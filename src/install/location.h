// Where the running program lies and whether it can update itself there.
#pragma once

#include <string>

namespace install {

struct Bundle {
    std::string path;  // the Tolvane.app folder, or the executable itself
    bool inBundle = false;
};

// The executable's path with links resolved; a bundle when it lies in
// "Contents/MacOS" of one.
Bundle selfBundle();
Bundle bundleOf(const std::string& executable);
// On removable media the program is a copy the user has not installed.
bool notInstalled(const std::string& path);

}  // namespace install
