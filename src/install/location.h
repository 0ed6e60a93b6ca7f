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
// On removable media or a mounted image the program is a copy the user has
// not installed; build/ and the home folder count as installed.
bool notInstalled(const std::string& path);
// In a Trash: "/.Trash/", a ".Trash-<uid>" folder of another disk, or the home Trash.
bool inTrash(const std::string& path);
// Installed by the system's package manager (the package puts its mark in
// the bundle): the package manager replaces it, the program never does.
bool packaged(const Bundle& self);
inline constexpr const char* kPackageMark = "Contents/Resources/package";
// The note for a bundle that runs from where it cannot start itself or
// update, "" otherwise.
std::string locationNote(const Bundle& self);

}  // namespace install
