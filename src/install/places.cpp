#include "install/places.h"

#include "base/files.h"
#include "core/data_dir.h"

namespace install {
namespace {

// Without a home folder there is no place of ours: never a relative path.
std::string under(const std::string& home, const char* rest) {
    return home.empty() ? "" : base::joinPath(home, rest);
}

}  // namespace

std::string autostartEntry() { return under(core::configHome(), "autostart/tolvane.desktop"); }

std::string plistPath() { return under(core::configHome(), "autostart/ru.tolvane.zentrel.desktop"); }

std::string menuEntry() { return under(core::dataHome(), "applications/tolvane.desktop"); }

std::string homeTrash() { return under(core::dataHome(), "Trash"); }

}  // namespace install
