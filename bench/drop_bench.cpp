// Drop jobs from label PDFs of 100 and 1,000 pages on the real PDF layer:
// the time per page must not grow with the page count (job bytes, history
// sizes). Run by hand: build/bench/drop_bench.
#include <benchmark/benchmark.h>

#include "drop/drop_job.h"
#include "native/fake/fake_bridge.h"
#include "native/pdf/pdf_area.h"
#include "render/test_pdf.h"

namespace {

// Real PDF decoding; USB and the window are the recording fake.
[[maybe_unused]] const bool kAreas =
    (native::install(
         {.pdf = native::realPdf(), .usb = fake::usb(), .window = fake::window(), .system = fake::system()}),
     true);

std::string labelsPDF(int pages) {
    render::testing::PdfPageSpec page;
    page.mediaBox = "0 0 164.41 113.39";
    page.content = "0 g 2 w 8 8 148.41 97.39 re S 16 20 3 40 re f 24 20 1 40 re f 30 20 4 40 re f";
    return render::testing::writePDF(std::vector<render::testing::PdfPageSpec>(pages, page));
}

void BM_BuildDropPerPage(benchmark::State& state, const char* language) {
    const int pages = static_cast<int>(state.range(0));
    const std::string pdf = labelsPDF(pages);
    drop::dropTarget target = *drop::chooseTarget({}, "tcp:127.0.0.1:9100", {});
    target.Protocol = language;
    for (auto _ : state) {
        auto [job, err] = drop::buildDrop("labels.pdf", pdf, target);
        if (err) state.SkipWithError(err.text().c_str());
        std::string piece;
        auto next = drop::jobPieces(job);
        for (auto more = next(piece); more && *more; more = next(piece))
            benchmark::DoNotOptimize(piece.data());
    }
    state.SetItemsProcessed(state.iterations() * pages);
}

BENCHMARK_CAPTURE(BM_BuildDropPerPage, tspl, "tspl")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildDropPerPage, zpl, "zpl")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
