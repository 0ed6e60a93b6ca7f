// The drop tests render real PDFs; USB and the window are the recording fake.
#include "testkit/native_areas.h"
#include "native/fake/fake_bridge.h"
#include "native/pdf/pdf_area.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest(
    {.pdf = native::realPdf(), .usb = fake::usb(), .window = fake::window(), .system = fake::system()});
}  // namespace
