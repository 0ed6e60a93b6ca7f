// A PDF drop goes to the printer a label at a time: the same bytes as the
// whole job, and a page that cannot be drawn stops the job where it is.
#include <gtest/gtest.h>

#include <thread>

#include "base/file_copy.h"
#include "base/files.h"
#include "drop/drop_job.h"
#include "drop/drop_run.h"
#include "drop/printer_on_loopback.h"
#include "native/fake/fake_bridge.h"
#include "native/pdf/pdf_area.h"
#include "native/seam.h"
#include "render/pdf_document.h"
#include "render/resolution.h"
#include "render/test_pdf.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"
#include "virtual_printer.h"

namespace drop {
namespace {

constexpr double kWidthPt = 164.41, kHeightPt = 113.39;  // 58 x 40 mm

dropTarget ownSizeTarget(std::string protocol) {
    auto t = chooseTarget({}, "tcp:127.0.0.1:9100", {});
    t->Protocol = std::move(protocol);
    t->Settings.W = 0;
    t->Settings.H = 0;
    return *t;
}

// Pages of two sizes in three runs, each with its own drawing.
std::string mixedPDF() {
    std::vector<render::testing::PdfPageSpec> pages;
    for (int i = 0; i < 6; ++i) {
        render::testing::PdfPageSpec p;
        p.mediaBox = (i == 2 || i == 3) ? "0 0 164.41 116.79" : "0 0 164.41 113.39";
        p.content = "0 g " + std::to_string(10 + 7 * i) + " 10 30 40 re f 80 20 3 60 re f";
        pages.push_back(p);
    }
    return render::testing::writePDF(pages);
}

std::string streamed(dropJob& job) {
    std::string out, piece;
    auto next = jobPieces(job);
    for (auto more = next(piece); more && *more; more = next(piece)) out += piece;
    job.Labels.reset();
    job.Doc.reset();
    return out;
}

// The job as one string, made the way it was before labels streamed: a
// header for each run of equal sizes in TSPL, a block per page in ZPL.
base::Result<std::string> wholeJob(const std::string& pdf, const dropTarget& t) {
    auto opened = render::openCGPDF(pdf);
    if (!opened) return base::fail(opened.error());
    render::pdfDoc& doc = **opened;
    const auto sizes = render::pdfSizes(doc);
    std::string out;
    for (size_t page = 0; page < sizes.size(); ++page) {
        const int w = render::labelDots(sizes[page].width, t.dpi()),
                  h = render::labelDots(sizes[page].height, t.dpi());
        auto picture = doc.Render(static_cast<int>(page), t.dpi());
        if (!picture) return base::fail(picture.error());
        if (t.Protocol == "zpl") {
            render::zplLabel(out, *picture, w, h, 1, t.Settings.Flip);
            continue;
        }
        if (page == 0 || !(sizes[page - 1] == sizes[page]))
            out += render::tsplHead(sizes[page].width, sizes[page].height, t.gap(), t.Settings.Flip);
        render::tsplLabel(out, *picture, w, h, 1);
    }
    return out;
}

// The streamed job of the six-page mixed PDF gives the whole job's bytes.
void expectWholeJob(dropJob& job, const std::string& pdf, const dropTarget& t) {
    const std::string pieces = streamed(job);
    auto whole = wholeJob(pdf, t);
    ASSERT_TRUE(whole) << whole.error().text();
    EXPECT_EQ(pieces, *whole);
    EXPECT_EQ(job.Pages, 6);
}

TEST(StreamedDrop, DeliversTheWholeJobsBytes) {
    const std::string pdf = mixedPDF();
    for (const char* language : {"tspl", "zpl"}) {
        SCOPED_TRACE(language);
        const dropTarget t = ownSizeTarget(language);
        auto [job, err] = buildDrop("mixed.pdf", pdf, t);
        ASSERT_FALSE(err) << err.text();
        expectWholeJob(job, pdf, t);
    }
}

// The drop reads a PDF from its copy's file: what was dropped prints, though
// the file was rewritten (and cut short) once the copy was taken.
TEST(StreamedDrop, PrintsTheCopyWhateverHappensToTheDroppedFile) {
    testkit::Sandbox sandbox;
    const std::string pdf = mixedPDF();
    const std::string path = sandbox.path("labels.pdf");
    sandbox.write(path, pdf);
    auto copy = base::FileCopy::of(path, pdf.size());
    ASSERT_TRUE(copy) << copy.error().text();
    ASSERT_GE(copy->fd(), 0);
    sandbox.write(path, render::testing::writePDF({{"0 0 100 50", "", "", "0 g 0 0 50 50 re f"}}));
    const dropTarget t = ownSizeTarget("tspl");
    auto [job, err] = buildDrop("labels.pdf", copy->bytes(), t, copy->fd());
    ASSERT_FALSE(err) << err.text();
    expectWholeJob(job, pdf, t);
}

// The fake PDF area in place of MuPDF for one test: it can fail a page on demand.
class FakePdfArea {
public:
    FakePdfArea() {
        native::install(
            {.pdf = fake::pdf(), .usb = fake::usb(), .window = fake::window(), .system = fake::system()});
    }
    ~FakePdfArea() {
        fake::reset();
        native::install({.pdf = native::realPdf(),
                         .usb = fake::usb(),
                         .window = fake::window(),
                         .system = fake::system()});
    }
};

using testing::PrinterOnLoopback;

TEST(StreamedDrop, APageThatCannotBeDrawnStopsTheJobAfterTheOnesBefore) {
    testkit::Sandbox sandbox;
    FakePdfArea area;
    fake::PdfDocument doc;
    doc.pages.assign(5, fake::PdfPage{kWidthPt, kHeightPt, 0});
    doc.draw = [](int32_t page, int32_t, int32_t, double, uint8_t*) { return page != 2; };
    fake::setPdfDocument(doc);
    PrinterOnLoopback printer(sandbox.path("jobs"));
    sandbox.write(sandbox.dataDir() + "/drop.json", "{\"printer\": \"" + printer.id() + "\"}");
    const std::string path = sandbox.path("labels.pdf");
    sandbox.write(path, "%PDF-1.4 the fake area reads none of it");

    const dropResult result = printDroppedFile(core::Config{}, path, "cli");
    EXPECT_EQ(result.Err.text(), "страница 3 PDF не нарисовалась");
    const auto& jobs = printer.finish();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string arrived = testkit::slurp(jobs[0].saved);
    EXPECT_TRUE(arrived.starts_with("SIZE 58 mm,40 mm\r\n")) << arrived.substr(0, 40);
    EXPECT_EQ(testkit::countOf(arrived, "PRINT 1,1\r\n"), 2u);
    EXPECT_EQ(fake::openPdfCount(), 0);
    // Opened from the copy's file, not from bytes in memory.
    EXPECT_EQ(fake::callsNamed("zt_pdf_open_fd").size(), 1u);
    EXPECT_TRUE(fake::callsNamed("zt_pdf_open").empty());
}

}  // namespace
}  // namespace drop
