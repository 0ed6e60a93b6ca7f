// The install tests run on the recording fake of every native area; the
// tests of the real system area install it in their own code.
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(fake::all());
}  // namespace
