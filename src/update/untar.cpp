/*
 * Passes the archive to the native bridge and turns its status into a base::Error.
 */
#include "update/untar.h"

#include <climits>

#include "base/format.h"
#include "native/bridge.h"

namespace update {

base::Error untar(const std::string& archivePath, const std::string& dest) {
    // Depending on the status, the bridge leaves an entry's name here, quoted below, or a complete
    // message, used as it is.
    char what[PATH_MAX];
    switch (zt_archive_untar(archivePath.c_str(), dest.c_str(), "Tolvane.app", what, sizeof what)) {
        case ZT_ARCHIVE_OK:
            return {};
        case ZT_ARCHIVE_OUTSIDE:
            return base::errorf("лишний путь в архиве: %q", std::string(what));
        case ZT_ARCHIVE_LINK_OUT:
            return base::errorf("ссылка наружу в архиве: %q", std::string(what));
        default:
            return base::Error(what);
    }
}

}  // namespace update
