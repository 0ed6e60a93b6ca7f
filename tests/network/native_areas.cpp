// The network tests run with the recording fake (no Avahi).
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(fake::all());
}  // namespace
