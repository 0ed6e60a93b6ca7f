// The support tests discover USB printers through the recording fake.
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(fake::all());
}  // namespace
