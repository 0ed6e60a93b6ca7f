// The PDF area on MuPDF, for native::install.
#pragma once

#include "native/areas.h"

namespace native {

const zt_pdf_area* realPdf();

}  // namespace native
