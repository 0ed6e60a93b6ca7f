/*
 * Looks the variable up on each call; unset and empty both mean no.
 */
#include "testkit/emulation.h"

#include <cstdlib>

namespace testkit {

bool underEmulation() {
    const char* emulator = std::getenv("TOLVANE_EMULATED");
    return emulator != nullptr && *emulator != '\0';
}

}  // namespace testkit
