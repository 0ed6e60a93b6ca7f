// What kind of label file a dropped file is, from its bytes and, as a last
// resort, its name. The kind also goes into the print history as the type.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace drop {

// "png", "jpeg", "pdf", "zpl", "tspl" or "unknown". name is the file's own
// name only: a folder name must never decide the kind.
std::string detectKind(std::string_view name, std::string_view bytes);

// A printer file in one language for a printer of the other; both upper case.
base::Error langMismatch(std::string_view fileLang, std::string_view printerLang);

}  // namespace drop
