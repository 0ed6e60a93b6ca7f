// An update archive unpacked into a fresh folder, removed after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/clean_path.h"
#include "data_dir.h"
#include "native/archive/archive_area.h"
#include "native/seam.h"
#include "update/untar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Only the archive area is named; the seam's other members keep their defaults.
    native::install({.archive = native::libarchiveArea()});
    (void)fuzzing::dataDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The same input serves twice: whole as the archive, and its first 512 bytes as a path to
    // clean.
    fuzzing::writeFile("update.tar.gz", bytes);
    // untar wants a resolved destination.
    const std::string dest = fs::canonical(fuzzing::dataDir()).string() + "/unpacked";
    std::error_code ec;
    // A folder that does not exist is no error here, and with ec a failure does not throw.
    fs::remove_all(dest, ec);
    (void)update::untar(fuzzing::dataDir() + "/update.tar.gz", dest);
    (void)base::cleanPath(bytes.substr(0, 512));
    fs::remove_all(dest, ec);
    return 0;
}
