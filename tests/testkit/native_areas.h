// The native areas a test binary runs with, named in its own code:
//   const bool kAreas = testkit::installForEveryTest({.pdf = native::realPdf(), .usb = fake::usb()});
#pragma once

#include "native/seam.h"

namespace testkit {

// Installs areas before the binary's first test (a gtest environment).
bool installForEveryTest(native::Areas areas);

}  // namespace testkit
