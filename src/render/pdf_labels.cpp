/*
 * Turns the pages of a PDF into printer jobs and words the complaint when their sizes don't suit
 * the roll. The caller reads the sizes once and passes them on; that list, not the document's page
 * count, decides how many labels come out. A cursor walks the list, rendering one page per step,
 * and the whole-job functions are loops over the same steps, so streamed and joined output cannot
 * drift apart.
 */
#include "render/pdf_labels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/resolution.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace render {

std::vector<pageSize> pdfSizes(pdfPages& doc) {
    std::vector<pageSize> sizes;
    sizes.reserve(static_cast<size_t>(doc.Count()));
    for (int i = 0; i < doc.Count(); ++i) sizes.push_back(doc.SizeMM(i));
    return sizes;
}

// Any language other than exactly "zpl" selects TSPL. Entry i of sizes must describe page i of
// doc.
pdfLabelPieces::pdfLabelPieces(pdfPages& doc, std::vector<pageSize> sizes, std::string_view language, int dpi,
                               bool flip, double gapMm)
    : m_doc(doc),
      m_sizes(std::move(sizes)),
      m_zpl(language == "zpl"),
      m_dpi(dpi),
      m_flip(flip),
      m_gapMm(gapMm) {}

// Leaves the page cursor alone, so it can run before next() without skipping a label.
base::Error pdfLabelPieces::checkSizes() {
    for (size_t page = 0; page < m_sizes.size(); ++page)
        if (base::Error refused = m_doc.CheckSize(static_cast<int>(page), m_dpi)) return refused;
    return {};
}

base::Result<bool> pdfLabelPieces::next(std::string& out) {
    out.clear();
    if (m_page >= m_sizes.size()) return false;
    const pageSize size = m_sizes[m_page];
    const int w = labelDots(size.width, m_dpi), h = labelDots(size.height, m_dpi);
    // Rendering comes before anything is appended: on failure out stays empty and m_page doesn't
    // move, so another call would try the same page again.
    auto picture = m_doc.Render(static_cast<int>(m_page), m_dpi);
    if (!picture) return base::fail(picture.error());
    if (m_zpl) {
        zplLabel(out, *picture, w, h, 1, m_flip);
    } else {
        // Only the previous page is compared, so sizes A A B A give headers at pages 0, 2 and 3: a
        // size that returns after another needs its header again.
        if (m_page == 0 || !(m_sizes[m_page - 1] == size))
            out += tsplHead(size.width, size.height, m_gapMm, m_flip);
        tsplLabel(out, *picture, w, h, 1);
    }
    ++m_page;
    return true;
}

namespace {

// An error drops the labels already joined, so the caller gets a complete job or none.
base::Result<std::string> wholeJob(pdfLabelPieces& pieces) {
    std::string out, piece;
    while (true) {
        auto more = pieces.next(piece);
        if (!more) return base::fail(more.error());
        if (!*more) return out;
        out += piece;
    }
}

}  // namespace

base::Result<std::string> pdfToTSPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip,
                                    double gapMm) {
    pdfLabelPieces pieces(doc, sizes, "tspl", dpi, flip, gapMm);
    return wholeJob(pieces);
}

base::Result<std::string> pdfToZPL(pdfPages& doc, const std::vector<pageSize>& sizes, int dpi, bool flip) {
    // The gap of 0 is a filler: next() uses the gap only in its TSPL branch.
    pdfLabelPieces pieces(doc, sizes, "zpl", dpi, flip, 0);
    return wholeJob(pieces);
}

std::string sizeMismatch(const std::vector<pageSize>& sizes, double rollWidthMm, double rollHeightMm) {
    std::vector<pageSize> off;
    for (const auto& s : sizes) {
        // Width is held against width and height against height, with no turning: a 40×58 page on
        // a 58×40 roll is 18 mm off both ways.
        const bool fits = std::abs(s.width - rollWidthMm) <= 1 && std::abs(s.height - rollHeightMm) <= 1;
        // A linear search keeps each size once, so a hundred equal pages add one entry to the
        // message.
        if (!fits && std::find(off.begin(), off.end(), s) == off.end()) off.push_back(s);
    }
    if (off.empty()) return "";
    // Sorting by width, then height, makes the text independent of page order.
    std::sort(off.begin(), off.end(), [](const pageSize& a, const pageSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    std::string list;
    for (const auto& s : off) {
        if (!list.empty()) list += ", ";
        list += pyG(s.width) + "×" + pyG(s.height);
    }
    return "В принтере рулон " + pyG(rollWidthMm) + "×" + pyG(rollHeightMm) + " мм, а этикетки " + list +
           " мм. Поменяйте рулон или размер в настройках принтера.";
}

}  // namespace render
