// The doctor's tests answer USB from the recording fake, except the emulated
// bus test, which installs the real area itself.
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(fake::all());
}  // namespace
