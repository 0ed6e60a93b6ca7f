// The app tests run on the recording fake of every native area, and zip the
// diagnostics report on the real archive area.
#include "testkit/native_areas.h"
#include "native/archive/archive_area.h"
#include "native/fake/fake_bridge.h"

namespace {
native::Areas areas() {
    native::Areas a = fake::all();
    a.archive = native::libarchiveArea();
    return a;
}
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(areas());
}  // namespace
