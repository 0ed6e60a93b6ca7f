// The agent's own JSON files as read at start: the first byte picks the
// file, the rest is its content.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/flips.h"
#include "app/show_mode.h"
#include "core/config.h"
#include "data_dir.h"
#include "drop/drop_conf.h"
#include "printers/printer_settings.h"

// Runs once before the first input; replay.cpp calls it too when a target defines it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzzing::dataDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The content may be empty: an input of one byte writes an empty file and loads it.
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder picks the file: a byte of 7 gives 2, flip.json, and 4 falls to default.
    // Changing the 5 or the case numbers makes saved inputs land on other files.
    switch (data[0] % 5) {
        case 0:
            fuzzing::writeFile("config.json", bytes);
            (void)core::loadConfig();
            break;
        case 1:
            fuzzing::writeFile("printer-settings.json", bytes);
            (void)printers::loadPrinterSettings();
            break;
        case 2:
            fuzzing::writeFile("flip.json", bytes);
            (void)app::loadFlips();
            break;
        case 3:
            fuzzing::writeFile("drop.json", bytes);
            (void)drop::loadDropConf();
            break;
        default:
            fuzzing::writeFile("appearance.json", bytes);
            (void)app::loadShow();
            break;
    }
    return 0;
}
