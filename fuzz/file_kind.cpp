// A dropped file's kind from its bytes and name, and the virtual printer's
// TSPL / ZPL readers on the same bytes. The name is the input up to its first
// zero byte when it has one, else "label".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "drop/file_kind.h"
#include "label_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string_view name = "label", bytes = in;
    if (size_t cut = in.find('\0'); cut != std::string_view::npos && cut < 256) {
        name = in.substr(0, cut);
        bytes = in.substr(cut + 1);
    }
    std::string kind = drop::detectKind(name, bytes);
    if (kind == "tspl" || kind == "zpl") (void)drop::langMismatch(kind == "tspl" ? "TSPL" : "ZPL", "TSPL");
    (void)vprinter::parseJob(bytes, 8);
    (void)vprinter::parseJob(bytes, 12);
    return 0;
}
