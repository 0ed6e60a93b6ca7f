/*
 * Turns a file's bytes into printer commands, or into an error text for the user. The kind is told
 * from the bytes alone: PNG and JPEG are tried first, then PDF, and the rest is refused. Both
 * converters normalise the dpi and write ZPL only for the exact language "zpl"; other values give
 * TSPL.
 */
#include "render/label_file.h"

#include "render/image_to_gray.h"
#include "render/pdf_document.h"
#include "render/pdf_labels.h"
#include "render/picture_decode.h"
#include "render/resolution.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace render {
namespace {

base::Result<std::string> pdfLabels(std::string_view bytes, const labelRequest& r) {
    auto opened = openSharedPDF(bytes);  // closed before the bytes go
    if (!opened) return base::fail(opened.error());
    pdfDoc& doc = **opened;  // closed by its destructor on every way out
    if (doc.Count() == 0) return base::fail(kPdfNoPages);
    const auto sizes = pdfSizes(doc);
    // Both sides must be positive to count as a roll; with either at 0 the pages are not checked
    // against one.
    if (r.widthMm > 0 && r.heightMm > 0) {
        const std::string mismatch = sizeMismatch(sizes, r.widthMm, r.heightMm);
        if (!mismatch.empty()) return base::fail(mismatch);
    }
    const int dpi = normDPI(r.dpi);
    return r.language == "zpl" ? pdfToZPL(doc, sizes, dpi, r.flip)
                               : pdfToTSPL(doc, sizes, dpi, r.flip, r.gapMm);
}

base::Result<std::string> pictureLabel(std::string_view bytes, const labelRequest& r) {
    auto picture = decodePicture(bytes);
    if (!picture) return base::fail(picture.error());
    const std::vector<grayImage> pictures = {imageToGray(*picture)};
    const int dpi = normDPI(r.dpi);
    const bool hasRoll = r.widthMm > 0 && r.heightMm > 0;
    // Without a roll, dots become millimetres: 16 dots at 203 dpi make about 2 mm.
    const double w = hasRoll ? r.widthMm : static_cast<double>(pictures[0].W) / dotsPerMM(dpi);
    const double h = hasRoll ? r.heightMm : static_cast<double>(pictures[0].H) / dotsPerMM(dpi);
    return r.language == "zpl" ? toZPL(pictures, dpi, 1, r.flip, w, h)
                               : toTSPL(pictures, dpi, 1, r.flip, w, h, r.gapMm);
}

}  // namespace

bool looksLikePDF(std::string_view bytes) {
    // The marker may follow other bytes but must lie wholly within the first 1024, so it starts at
    // offset 1019 at the latest.
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

base::Result<std::string> labelsFromFile(std::string_view bytes, const labelRequest& request) {
    if (isPNG(bytes) || isJPEG(bytes)) return pictureLabel(bytes, request);
    if (looksLikePDF(bytes)) return pdfLabels(bytes, request);
    return base::fail(kNotALabelFile);
}

}  // namespace render
