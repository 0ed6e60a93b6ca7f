// The render tests decode real PDFs with the MuPDF area.
#include "testkit/native_areas.h"
#include "native/pdf/pdf_area.h"

namespace {
[[maybe_unused]] const bool kAreas = testkit::installForEveryTest({.pdf = native::realPdf()});
}  // namespace
