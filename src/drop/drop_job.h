// A dropped file turned into what its printer is sent: bitmap labels for
// pictures and PDF pages, printer files as they are.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "drop/drop_target.h"
#include "printers/pieces.h"
#include "render/pdf_labels.h"
#include "render/pdf_pages.h"

namespace drop {

struct dropJob {
    std::string Kind;    // detectKind's answer
    std::string Format;  // the target's language
    std::string Data;    // the whole job, for all but a PDF
    // A PDF's labels, made page by page as they print. The document (and with
    // it the PDF lock) stays open while the job lives.
    std::unique_ptr<render::pdfDoc> Doc;
    std::unique_ptr<render::pdfLabelPieces> Labels;
    long long Pages = 0;
    std::vector<render::pageSize> Sizes;  // millimetres; none for a printer file
    std::string Warn;
};

// The job comes back with the error too: Kind and Format are always set, and
// a PDF whose pages were read keeps Pages and Sizes, for the history.
struct builtDrop {
    dropJob job;
    base::Error err;
};

// A PDF job reads the bytes as it prints: they must outlive the job. fd, when
// not -1, is a file holding the same bytes, which a PDF is read from instead
// (it must stay open for the job's life).
builtDrop buildDrop(std::string_view name, std::string_view bytes, const dropTarget& target, int fd = -1);

// The job's bytes as the print ways take them: a PDF a label at a time. The
// job must outlive the pieces.
printers::NextPiece jobPieces(dropJob& job);

}  // namespace drop
