/*
 * Turns the bytes of one dropped file into a job for its printer. buildDrop detects the kind and
 * hands the half-filled job to one of three builders, each of which adds to it and returns an
 * error or nothing. Pictures and printer files leave their whole output in Data, while a PDF
 * leaves an open document and a label maker. jobPieces hides that difference from the code that
 * prints.
 */
#include "drop/drop_job.h"

#include "base/format.h"
#include "drop/file_kind.h"
#include "drop/texts.h"
#include "render/image_to_gray.h"
#include "render/label_file.h"
#include "render/pdf_document.h"
#include "render/pdf_labels.h"
#include "render/picture_decode.h"
#include "render/raw_labels.h"
#include "render/resolution.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace drop {
namespace {

base::Error pdfJob(std::string_view bytes, int fd, const dropTarget& t, dropJob& job) {
    auto opened =
        fd >= 0 ? render::openFilePDF(fd, static_cast<int64_t>(bytes.size())) : render::openSharedPDF(bytes);
    if (!opened) return opened.error();
    job.Doc = std::move(*opened);  // its destructor closes it on every way out
    // The reference is to the heap object, which stays where it is when buildDrop moves the job
    // out.
    render::pdfDoc& doc = *job.Doc;
    if (doc.Count() == 0) return base::Error(render::kPdfNoPages);
    // Sizes and Pages are filled before the checks below, so a PDF refused by them still carries
    // both.
    job.Sizes = render::pdfSizes(doc);
    job.Pages = doc.Count();
    if (t.hasRoll()) {
        const std::string mismatch = render::sizeMismatch(job.Sizes, t.Settings.W, t.Settings.H);
        if (!mismatch.empty()) return base::Error(mismatch);
    }
    job.Labels = std::make_unique<render::pdfLabelPieces>(doc, job.Sizes, t.Protocol, t.dpi(),
                                                          t.Settings.Flip, t.gap());
    // An error here refuses the whole PDF before its first label is asked for.
    return job.Labels->checkSizes();
}

// Any kind but "png" is read as a JPEG, so callers must have settled that it is one of the two.
base::Result<render::pictureSize> pictureSize(std::string_view kind, std::string_view bytes) {
    return kind == "png" ? render::pngSize(bytes) : render::jpegSize(bytes);
}

// The label a picture prints on, with the warning when the picture is more
// than a millimetre larger than the roll and loses its edge.
render::pageSize pictureLabel(render::pictureSize img, const dropTarget& t, std::string& warn) {
    // Without a roll the dots become millimetres: at 8 dots per millimetre a 464×320 picture makes
    // a 58×40 label.
    const int dpi = t.dpi();
    const int perMM = render::dotsPerMM(dpi);
    if (!t.hasRoll())
        return {static_cast<double>(img.width) / perMM, static_cast<double>(img.height) / perMM};
    const double w = t.Settings.W, h = t.Settings.H;
    // At 8 dots per millimetre a 58×40 roll is 464×320 dots, so 472×328 passes silently and a
    // width of 473 warns.
    if (img.width > render::labelDots(w, dpi) + perMM || img.height > render::labelDots(h, dpi) + perMM)
        warn = base::format("Картинка больше этикетки %.6g×%.6g мм, край не поместился.", w, h);
    return {w, h};
}

// A picture prints from its top-left corner dot for dot: on a roll only the
// corner the label covers is decoded.
render::pictureCorner labelCorner(const dropTarget& t) {
    if (!t.hasRoll()) return {};
    return {render::labelDots(t.Settings.W, t.dpi()), render::labelDots(t.Settings.H, t.dpi())};
}

base::Error pictureJob(std::string_view kind, std::string_view bytes, const dropTarget& t, dropJob& job) {
    auto size = pictureSize(kind, bytes);
    if (!size) return base::Error(render::kPictureUnreadable);
    // Checked before decoding, which is where a huge picture would cost memory. The cast widens
    // the product: 100,000×100,000 does not fit in 32 bits.
    if (static_cast<long long>(size->width) * size->height > render::kMaxPicturePixels)
        return base::Error(render::kPictureTooBig);
    const render::pictureCorner corner = labelCorner(t);
    auto picture = kind == "png" ? render::decodePNG(bytes, corner) : render::decodeJPEG(bytes, corner);
    if (!picture) return base::Error(render::kPictureUnreadable);
    const std::vector<render::grayImage> pictures = {render::imageToGray(*picture)};
    // Takes the size from the picture's header, not from the decoded corner, which may already be
    // cut to the roll and would hide the overflow from the warning.
    const render::pageSize label = pictureLabel(*size, t, job.Warn);
    job.Pages = 1;
    job.Sizes = {label};
    if (base::Error e = render::labelTooLarge(label.width, label.height, t.dpi())) return e;
    const bool flip = t.Settings.Flip;
    job.Data = t.Protocol == "zpl"
                   ? render::toZPL(pictures, t.dpi(), 1, flip, label.width, label.height)
                   : render::toTSPL(pictures, t.dpi(), 1, flip, label.width, label.height, t.gap());
    return {};
}

base::Error printerFileJob(const std::string& kind, std::string_view bytes, const dropTarget& t,
                           dropJob& job) {
    // Printer files are not translated, so a file in the other language is refused with Data still
    // empty.
    if (kind != t.Protocol) return langMismatch(asciiUpper(kind), asciiUpper(t.Protocol));
    job.Data = std::string(bytes);
    job.Pages = render::rawLabels(kind, bytes);
    return {};
}

}  // namespace

builtDrop buildDrop(std::string_view name, std::string_view bytes, const dropTarget& target, int fd) {
    dropJob job;
    job.Kind = detectKind(name, bytes);
    job.Format = target.Protocol;
    base::Error err;
    if (job.Kind == "pdf")
        err = pdfJob(bytes, fd, target, job);
    else if (job.Kind == "png" || job.Kind == "jpeg")
        err = pictureJob(job.Kind, bytes, target, job);
    else if (job.Kind == "zpl" || job.Kind == "tspl")
        err = printerFileJob(job.Kind, bytes, target, job);
    else
        err = base::Error(render::kNotALabelFile);
    // A refused job has nothing to print: its document goes now.
    if (err) {
        // Labels goes first because it was built on the document that Doc owns.
        job.Labels.reset();
        job.Doc.reset();
    }
    return {std::move(job), std::move(err)};
}

printers::NextPiece jobPieces(dropJob& job) {
    // Only a PDF that was accepted has Labels; a refused one falls through to its empty Data.
    if (!job.Labels) return printers::onePiece(job.Data);
    // The lambda refers to the label maker itself, so job.Labels must not be reset while the
    // pieces are in use.
    return [&labels = *job.Labels](std::string& out) { return labels.next(out); };
}

}  // namespace drop
