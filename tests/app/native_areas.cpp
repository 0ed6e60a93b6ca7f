// The app tests run on the recording fake of every native area.
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(fake::all());
}  // namespace
