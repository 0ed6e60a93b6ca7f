// PDF bytes through the MuPDF area: open, page count and sizes, and page 1
// rendered at a small resolution.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "native/pdf/pdf_area.h"
#include "native/seam.h"
#include "render/pdf_document.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    native::install({.pdf = native::realPdf()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = render::openCGPDF(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc) return 0;
    render::pdfDoc& d = **doc;
    for (int i = 0; i < d.Count() && i < 4; ++i) (void)d.SizeMM(i);
    if (d.Count() > 0 && d.CheckSize(0, 50).ok()) (void)d.Render(0, 50);
    d.Close();
    return 0;
}
