// Label rendering against its floors, on the same files in one run:
// - a PDF page through our whole path (open, render at 203 dpi, grey, fit,
//   pack, TSPL and ZPL bytes) against MuPDF's own RGB render of the page;
// - a PNG or JPEG picture to packed rows against the decoder alone.
// Prints the ratios and the peak memory of one page against 100 pages.
#include <benchmark/benchmark.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "native/bridge.h"
#include "native/pdf/pdf_area.h"
#include "native/seam.h"
#include "render/image_to_gray.h"
#include "render/pdf_document.h"
#include "render/picture_decode.h"
#include "render/resolution.h"
#include "render/test_pdf.h"
#include "render/test_pictures.h"
#include "render/tspl_writer.h"
#include "render/zpl_writer.h"

namespace {

using namespace render;

// PDF points per millimetre, from 72 points and 25.4 mm to the inch: 58 mm is 164.41 points.
constexpr double kPt = 72 / 25.4;

// A marketplace-style label: a frame, a barcode of 60 bars and three text lines.
testing::PdfPageSpec labelPage(double wMm, double hMm) {
    const double w = wMm * kPt, h = hMm * kPt;
    std::string c = "0 g 2 w 4 4 " + std::to_string(w - 8) + " " + std::to_string(h - 8) + " re S\n";
    for (int i = 0; i < 60; ++i) {
        // The bars start 12 points from the left edge and share w - 24 points evenly: at 58 mm the
        // step is 140.41 / 60 = 2.34 points. Their widths cycle through 0.9, 1.8 and 2.7 points.
        const double x = 12 + i * (w - 24) / 60;
        c += std::to_string(x) + " " + std::to_string(h * 0.45) + " " + std::to_string((i % 3 + 1) * 0.9) +
             " " + std::to_string(h * 0.4) + " re f\n";
    }
    // PDF y grows upwards from the bottom edge, so the lines at 0.30, 0.18 and 0.08 of the height
    // lie below the bars, which fill 0.45 to 0.85. Type sizes follow the height too: 113.39 / 12
    // is 9.4 points on a 40 mm label.
    c += "BT /F1 " + std::to_string(h / 12) + " Tf 12 " + std::to_string(h * 0.3) +
         " Td (ORDER 4815162342) Tj ET\n";
    c += "BT /F1 " + std::to_string(h / 16) + " Tf 12 " + std::to_string(h * 0.18) +
         " Td (SKU 00-1234 / 2 pcs) Tj ET\n";
    c += "BT /F1 " + std::to_string(h / 16) + " Tf 12 " + std::to_string(h * 0.08) +
         " Td (Warehouse 7, row 3) Tj ET\n";
    char box[96];
    std::snprintf(box, sizeof box, "0 0 %.3f %.3f", w, h);
    return {box, "", "", c};
}

// The page content selects its font as /F1, so that name has to be defined here. Helvetica is one
// of the standard PDF fonts, which need no font file embedded.
const char* kFonts = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

const std::string& pdfFile(int which) {
    // The first call builds all three files, whichever is asked for, and they live until the
    // program ends, so the returned reference stays valid. which has to be 0, 1 or 2.
    static const std::string files[] = {
        testing::writePDF({labelPage(58, 40)}, kFonts),
        testing::writePDF({labelPage(100, 150)}, kFonts),
        testing::writePDF(std::vector<testing::PdfPageSpec>(100, labelPage(58, 40)), kFonts),
    };
    return files[which];
}
// In the order of the files in pdfFile, since the same benchmark argument indexes both.
const char* kPdfNames[] = {"58x40", "100x150", "100 pages 58x40"};

// Our whole path for every page of an open document.
void labelsOfEveryPage(pdfDoc& doc) {
    // The image and both outputs belong to one turn of the loop and are freed before the next
    // page, so this loop holds one page's results at a time however long the document is.
    for (int i = 0; i < doc.Count(); ++i) {
        const pageSize size = doc.SizeMM(i);
        auto img = doc.Render(i, 203);
        if (!img) std::abort();
        const int w = labelDots(size.width, 203), h = labelDots(size.height, 203);
        // One grey image feeds both writers, so a page is rendered once but encoded twice in the
        // measured time.
        std::string tspl = tsplHead(size.width, size.height, 2, false);
        tsplLabel(tspl, *img, w, h, 1);
        std::string zpl;
        zplLabel(zpl, *img, w, h, 1, false);
        benchmark::DoNotOptimize(tspl.data());
        benchmark::DoNotOptimize(zpl.data());
    }
}

void Ours_PDF(benchmark::State& state) {
    // Fetched before the timed loop, so making the test file is not counted, while opening it is.
    const std::string& bytes = pdfFile(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        auto doc = openCGPDF(bytes);
        if (!doc) std::abort();
        labelsOfEveryPage(**doc);
        pages = (*doc)->Count();
    }
    state.SetLabel(kPdfNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * pages);
}

// MuPDF alone: open, then each page to an RGB pixmap, anti-aliased as ours.
void Floor_PDF(benchmark::State& state) {
    const std::string& bytes = pdfFile(static_cast<int>(state.range(0)));
    // The context is made once, outside the loop; the floor counts opening and rendering but not
    // MuPDF's own start-up.
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_set_aa_level(ctx, 8);
    int pages = 0;
    for (auto _ : state) {
        // The stream reads straight from bytes without copying them. Calling the PDF opener
        // directly also means that no document handlers have to be registered.
        fz_stream* stm =
            fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        pdf_document* doc = pdf_open_document_with_stream(ctx, stm);
        pages = pdf_count_pages(ctx, doc);
        for (int i = 0; i < pages; ++i) {
            fz_page* page = fz_load_page(ctx, &doc->super, i);
            // Page space has 72 units to the inch, so 203 / 72 scales to 203 dpi: 164.41 points
            // become about 463.5 pixels. The last 0 asks for no alpha, which leaves 3 bytes a
            // pixel.
            fz_pixmap* pix =
                fz_new_pixmap_from_page(ctx, page, fz_scale(203 / 72.f, 203 / 72.f), fz_device_rgb(ctx), 0);
            benchmark::DoNotOptimize(pix->samples);
            // MuPDF objects are reference counted and freed by hand; dropping the pixmap and page
            // here keeps a 100-page run from piling them up.
            fz_drop_pixmap(ctx, pix);
            fz_drop_page(ctx, page);
        }
        pdf_drop_document(ctx, doc);
        fz_drop_stream(ctx, stm);
    }
    fz_drop_context(ctx);
    state.SetLabel(kPdfNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * pages);
}

// The bridge alone: what our path spends in MuPDF (its 4-byte pixmap, the
// crop clip, the page boxes), so that the gap to the floor splits into
// MuPDF's part and ours.
void Bridge_PDF(benchmark::State& state) {
    const std::string& bytes = pdfFile(static_cast<int>(state.range(0)));
    int32_t pages = 0;
    // Kept across pages and passes and only ever enlarged, so pages of equal size cost a single
    // allocation.
    std::unique_ptr<uint8_t[]> bitmap;
    size_t size = 0;
    for (auto _ : state) {
        zt_pdf_doc* doc = nullptr;
        if (zt_pdf_open(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                        &doc, &pages) != 0)
            std::abort();
        for (int i = 0; i < pages; ++i) {
            double wp = 0, hp = 0;
            int32_t rotation = 0;
            zt_pdf_size(doc, i, &wp, &hp, &rotation);
            // Rounds up to whole pixels, 463.54 to 464. The small subtraction keeps floating-point
            // noise from adding a pixel: 406.0000000001 gives 406, not 407.
            const int w = static_cast<int>(std::ceil(203 * wp / 72 - 0.000001));
            const int h = static_cast<int>(std::ceil(203 * hp / 72 - 0.000001));
            // size is set inside the allocation, so it changes together with the buffer; a 464 x
            // 320 page needs 593,920 bytes. Plain new leaves the bytes unset, so no time goes into
            // zeroing them.
            if (size < static_cast<size_t>(w) * h * 4)
                bitmap.reset(new uint8_t[size = static_cast<size_t>(w) * h * 4]);
            // Here zero means failure, the opposite of zt_pdf_open, where zero is success.
            if (!zt_pdf_render(doc, i, w, h, 203 / 72.0, bitmap.get())) std::abort();
            benchmark::DoNotOptimize(bitmap.get());
        }
        zt_pdf_close(doc);
    }
    state.SetLabel(kPdfNames[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * pages);
}

// A 464 x 320 label picture: bars and a gradient, so that neither decoder has it easy.
std::vector<uint8_t> labelPixels(int channels) {
    // The size is that of a 58 x 40 mm label at 203 dpi, 463.5 x 319.7 dots rounded up.
    std::vector<uint8_t> px;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 464; ++x) {
            // Every third 5-pixel column is black in rows 41 to 199. Elsewhere the shade falls
            // from 255 at the top left to 255 - 782 / 4 = 60 at the bottom right, so it never
            // drops below zero. The channels all get the same value.
            const uint8_t v =
                (x / 5) % 3 == 0 && y > 40 && y < 200 ? 0 : static_cast<uint8_t>(255 - (x + y) / 4);
            for (int c = 0; c < channels; ++c) px.push_back(v);
        }
    return px;
}
const std::string& pngFile() {
    // Stored as RGB although the picture is grey, so our path has three channels to reduce and the
    // floor three to decode.
    static const std::string f =
        testing::writePNG({464, 320, PNG_COLOR_TYPE_RGB, 8, labelPixels(3), {}, {}, false});
    return f;
}
const std::string& jpegFile() {
    static const std::string f = testing::writeJPEG({464, 320, 3, JCS_RGB, labelPixels(3), 90});
    return f;
}

void Ours_Picture(benchmark::State& state) {
    const std::string& bytes = state.range(0) == 0 ? pngFile() : jpegFile();
    for (auto _ : state) {
        auto picture = decodePicture(bytes);
        if (!picture) std::abort();
        // The target is the picture's own size, so the label asks for no change of scale.
        auto packed = packRows(fitLabel(imageToGray(*picture), 464, 320), false);
        benchmark::DoNotOptimize(packed.data.data());
    }
    state.SetLabel(state.range(0) == 0 ? "png" : "jpeg");
}

// Swallows libpng's warnings, which would otherwise be printed from inside the timed loop.
void pngWarning(png_structp, png_const_charp) {}

// libpng alone: the rows as stored, nothing converted.
void Floor_PNG(benchmark::State& state) {
    const std::string& bytes = pngFile();
    // The read position in the PNG bytes. A new one each pass starts again at byte 0, and it has
    // to outlive the reads because libpng keeps only its address.
    struct Source {
        const std::string* s;
        size_t pos;
    };
    for (auto _ : state) {
        Source src{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, pngWarning);
        png_infop info = png_create_info_struct(png);
        // libpng takes a plain function pointer, so the lambda captures nothing and finds its
        // Source through the io pointer. Each call has to deliver exactly n bytes and move pos
        // past them.
        png_set_read_fn(png, &src, [](png_structp p, png_bytep out, size_t n) {
            auto* s = static_cast<Source*>(png_get_io_ptr(p));
            std::memcpy(out, s->s->data() + s->pos, n);
            s->pos += n;
        });
        png_read_info(png, info);
        const size_t stride = png_get_rowbytes(png, info);
        const int height = static_cast<int>(png_get_image_height(png, info));
        std::vector<uint8_t> pix(stride * height);
        std::vector<png_bytep> rows(height);
        // png_read_image wants a pointer for each row; these point into one block of 1,392 bytes a
        // row, 464 pixels of 3 bytes.
        for (int y = 0; y < height; ++y) rows[y] = pix.data() + stride * y;
        png_read_image(png, rows.data());
        benchmark::DoNotOptimize(pix.data());
        png_destroy_read_struct(&png, &info, nullptr);
    }
    state.SetLabel("png");
}

// libjpeg alone, to its default RGB output (range 0) or to the luma plane (range 1).
void Floor_JPEG(benchmark::State& state) {
    const std::string& bytes = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr err{};
        // The error handler has to be in place before jpeg_create_decompress, which may already
        // report through it.
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Has to come after the header is read, which sets the default output, and before
        // decompression starts, which fixes output_components. With grey output a row is 464 bytes
        // instead of 1,392.
        if (state.range(0) == 1) info.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&info);
        const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
        std::vector<uint8_t> pix(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out anew
            // each time. The loop has to take every row before jpeg_finish_decompress may be
            // called.
            JSAMPROW row = pix.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pix.data());
    }
    state.SetLabel(state.range(0) == 1 ? "jpeg to grey" : "jpeg to rgb");
}

void Pack_800x1200(benchmark::State& state) {
    grayImage img{800, 1200, std::vector<uint8_t>(800 * 1200)};
    // Multiplying the index and taking one bit scatters black and white without a random
    // generator, so each run packs the same irregular pattern.
    for (size_t i = 0; i < img.Pix.size(); ++i) img.Pix[i] = (i * 2654435761u >> 13) & 1 ? 0 : 255;
    for (auto _ : state) {
        auto packed = packRows(img, true);
        benchmark::DoNotOptimize(packed.data.data());
    }
}

// The range value becomes part of the benchmark's name, as in Ours_PDF/0, and main looks the times
// up by these names. The microsecond unit matters as well, since printRatio prints "us" without
// converting.
BENCHMARK(Ours_PDF)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_PDF)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bridge_PDF)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Picture)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_PNG)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_JPEG)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pack_800x1200)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keeps the measured runs and leaves out aggregates such as means. When a benchmark is
        // repeated, its last run replaces the earlier ones.
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// On Linux this is the highest resident size so far, in kilobytes. It never goes down, so a
// reading covers everything the process did before it.
long peakKB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void printRatio(const std::map<std::string, double>& t, const std::string& ours, const std::string& floor,
                const char* what, double goal) {
    // A benchmark left out by a command-line filter has no time, and its line is skipped; this
    // also keeps the at() calls below from throwing.
    if (!t.count(ours) || !t.count(floor)) return;
    std::printf("%-34s %8.1f us vs %8.1f us  ratio %.2f", what, t.at(ours), t.at(floor),
                t.at(ours) / t.at(floor));
    // A goal of 0 means there is none to show. The goal is only printed: missing it does not
    // change the exit status.
    if (goal > 0) std::printf(" (goal <= %.1f)", goal);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    native::install({.pdf = native::realPdf()});
    // Memory first, before the benchmarks raise the peak: one page, then 100.
    {
        // This first call to pdfFile also builds the 100-page file, so its bytes are in both
        // readings and do not count as growth. The block frees the document before the next one
        // opens.
        auto doc = openCGPDF(pdfFile(0));
        labelsOfEveryPage(**doc);
    }
    const long onePage = peakKB();
    {
        auto doc = openCGPDF(pdfFile(2));
        labelsOfEveryPage(**doc);
    }
    // Never below onePage, because the peak only rises; the difference is what the longer document
    // added.
    const long hundredPages = peakKB();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter's map is filled while the benchmarks run, so it can be read only after they
    // finish.
    const auto& t = reporter.times;
    std::printf("\nratios (ours / floor):\n");
    printRatio(t, "Ours_PDF/0", "Floor_PDF/0", "PDF page 58x40", 1.2);
    printRatio(t, "Ours_PDF/1", "Floor_PDF/1", "PDF page 100x150", 1.2);
    printRatio(t, "Ours_PDF/2", "Floor_PDF/2", "PDF 100 pages 58x40", 1.2);
    std::printf("of which in MuPDF through the bridge (bridge / floor):\n");
    // Same floor as the lines above, so the two ratios compare directly: 1.15 for the whole path
    // and 1.05 here would leave 0.10 of the floor to our own code.
    printRatio(t, "Bridge_PDF/0", "Floor_PDF/0", "PDF page 58x40", 0);
    printRatio(t, "Bridge_PDF/1", "Floor_PDF/1", "PDF page 100x150", 0);
    printRatio(t, "Bridge_PDF/2", "Floor_PDF/2", "PDF 100 pages 58x40", 0);
    printRatio(t, "Ours_Picture/0", "Floor_PNG", "PNG 464x320", 1.3);
    // One JPEG time is held against two floors, as decoding to grey gives libjpeg less to do than
    // decoding to RGB.
    printRatio(t, "Ours_Picture/1", "Floor_JPEG/0", "JPEG 464x320 (vs decode to RGB)", 1.3);
    printRatio(t, "Ours_Picture/1", "Floor_JPEG/1", "JPEG 464x320 (vs decode to grey)", 1.3);
    std::printf("peak memory: %ld KB after one page, %ld KB after 100 pages\n", onePage, hundredPages);
    return 0;
}
