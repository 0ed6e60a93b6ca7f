// PDF pages as labels: the page sizes, the check against the roll, and the
// TSPL and ZPL jobs. The first page that fails to render aborts the job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "render/pdf_pages.h"

namespace render {

std::vector<pageSize> pdfSizes(pdfPages& doc);

// The TSPL or ZPL job of a PDF made one page at a time, the same bytes as
// pdfToTSPL and pdfToZPL give in one piece. The document must outlive it.
class pdfLabelPieces {
public:
    pdfLabelPieces(pdfPages& doc, std::vector<pageSize> sizes, std::string_view language, int dpi, bool flip,
                   double gapMm);
    // Every page's size refusal before any page is rendered, so a job that
    // would stop for a size stops before its first byte.
    base::Error checkSizes();
    // Replaces out with the next page's label (a TSPL header first where a
    // run of equal sizes starts); false after the last page.
    base::Result<bool> next(std::string& out);

private:
    pdfPages& m_doc;
    std::vector<pageSize> m_sizes;
    bool m_zpl;
    int m_dpi;
    bool m_flip;
    double m_gapMm;
    size_t m_page = 0;
};

// One TSPL header for each run of consecutive pages of equal size.
base::Result<std::string> pdfToTSPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip,
                                    double gapMm);
// One ZPL block per page, each at its own page size.
base::Result<std::string> pdfToZPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip);
// The message for pages more than 1 mm off the roll, or "" when all fit.
std::string sizeMismatch(const std::vector<pageSize>& sizes, double rollWidthMm, double rollHeightMm);

}  // namespace render
