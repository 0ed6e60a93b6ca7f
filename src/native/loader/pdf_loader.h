// The PDF area as the program installs it: MuPDF and the libraries it needs
// live in the PDF module (libtolvane-pdf.so beside the program), loaded the
// first time a PDF is opened, so an agent that draws none never maps them.
#pragma once

#include "native/areas.h"

namespace native {

// A module that does not load is logged once with the loader's reason; every
// open then answers ZT_PDF_NO_MODULE, and nothing else is touched.
const zt_pdf_area* pdfModule();

}  // namespace native
