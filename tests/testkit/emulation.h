// The arm64 build's tests run on x86-64 machines under qemu-user, which
// differs from a board in a few ways; the tests name each where they meet it.
#pragma once

namespace testkit {

// Whether TOLVANE_EMULATED names an emulator (the cross build's test runs
// set it to "qemu-user").
bool underEmulation();

}  // namespace testkit
