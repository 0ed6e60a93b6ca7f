// PDF pages as labels: the page sizes, the check against the roll, and the
// TSPL and ZPL jobs. The first page that fails to render aborts the job.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "render/pdf_pages.h"

namespace render {

std::vector<pageSize> pdfSizes(pdfPages& doc);
// One TSPL header for each run of consecutive pages of equal size.
base::Result<std::string> pdfToTSPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip,
                                    double gapMm);
// One ZPL block per page, each at its own page size.
base::Result<std::string> pdfToZPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip);
// The message for pages more than 1 mm off the roll, or "" when all fit.
std::string sizeMismatch(const std::vector<pageSize>& sizes, double rollWidthMm, double rollHeightMm);

}  // namespace render
