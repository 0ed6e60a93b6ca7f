/*
 * Serves one test-defined document to every open, whatever bytes or descriptor it gets. Each
 * successful open allocates a handle holding its own copy of that document, which size and render
 * then read without the lock. The count of open handles goes up in openAs and down in close, so a
 * test can spot a leaked one.
 */
#include <algorithm>

#include "native/fake/fake_state.h"

struct zt_pdf_doc {
    fake::PdfDocument doc;
};

namespace fake {
using detail::state;

// The open count is left alone, since handles opened before a reset still have to be closed.
void detail::resetPdf(State& s) { s.pdf = PdfDocument{}; }

void setPdfDocument(PdfDocument doc) {
    std::lock_guard lock(state().mu);
    state().pdf = std::move(doc);
}

int openPdfCount() {
    std::lock_guard lock(state().mu);
    return state().openPdfs;
}

}  // namespace fake

namespace {

// A nonzero openStatus is returned as it is, with doc and pages untouched and nothing counted.
int32_t openAs(zt_pdf_doc** doc, int32_t* pages) {
    std::lock_guard lock(fake::state().mu);
    auto& d = fake::state().pdf;
    if (d.openStatus != 0) return d.openStatus;
    *doc = new zt_pdf_doc{d};
    *pages = static_cast<int32_t>(d.pages.size());
    ++fake::state().openPdfs;
    return 0;
}

// The bytes are never read, so the caller's keeping them costs the fake nothing.
int32_t open(const uint8_t*, int32_t len, zt_pdf_doc** doc, int32_t* pages) {
    fake::record("zt_pdf_open", {std::to_string(len)});
    return openAs(doc, pages);
}

// Nor is the file read.
int32_t openFd(int32_t, int64_t len, zt_pdf_doc** doc, int32_t* pages) {
    fake::record("zt_pdf_open_fd", {std::to_string(len)});
    return openAs(doc, pages);
}

int32_t size(zt_pdf_doc* doc, int32_t page, double* w, double* h, int32_t* rotation) {
    if (!doc || page < 0 || page >= static_cast<int32_t>(doc->doc.pages.size())) return 0;
    const auto& p = doc->doc.pages[page];
    // C++ keeps the sign in %, so 360 is added before the second remainder: -90 becomes 270, and a
    // 595 by 842 page is then reported as 842 by 595.
    int32_t r = ((p.rotation % 360) + 360) % 360;
    bool turned = r == 90 || r == 270;
    *w = turned ? p.heightPt : p.widthPt;
    *h = turned ? p.widthPt : p.heightPt;
    *rotation = r;
    return 1;
}

int32_t render(zt_pdf_doc* doc, int32_t page, int32_t width, int32_t height, double scale, uint8_t* rgba) {
    fake::record("zt_pdf_render", {std::to_string(page), std::to_string(width), std::to_string(height)});
    if (!doc || page < 0 || page >= static_cast<int32_t>(doc->doc.pages.size())) return 0;
    // The cast comes first so that the product is computed in size_t and not in int32_t.
    std::fill_n(rgba, static_cast<size_t>(width) * height * 4, uint8_t{255});
    if (doc->doc.draw) return doc->doc.draw(page, width, height, scale, rgba) ? 1 : 0;
    return 1;
}

void close(zt_pdf_doc* doc) {
    fake::record("zt_pdf_close", {});
    if (!doc) return;
    delete doc;
    std::lock_guard lock(fake::state().mu);
    --fake::state().openPdfs;
}

const zt_pdf_area kPdf = {.open = open, .open_fd = openFd, .size = size, .render = render, .close = close};

}  // namespace

const zt_pdf_area* fake::pdf() { return &kPdf; }
