// The update tests unpack releases on the real archive area; the agents the
// process tests run load it as the program does, from their bundles.
#include "testkit/native_areas.h"
#include "native/archive/archive_area.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest({.archive = native::libarchiveArea()});
}  // namespace
