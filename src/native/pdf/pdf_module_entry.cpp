// The PDF module's one export (native/areas.h).
#include "native/pdf/pdf_area.h"

extern "C" __attribute__((visibility("default"))) const zt_pdf_area* zt_pdf_entry() {
    return native::realPdf();
}
