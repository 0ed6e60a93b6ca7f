// The PDF area on MuPDF: the PDF module's table, and the one that tests and
// benches install directly.
#pragma once

#include "native/areas.h"

namespace native {

const zt_pdf_area* realPdf();

}  // namespace native
