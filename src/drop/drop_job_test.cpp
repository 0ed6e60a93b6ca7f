/*
 * Checks buildDrop without a printer, on PDFs, PNGs and printer files made in memory. Each test
 * builds a target, passes bytes through buildDrop and compares the job's fields, its output or the
 * exact error text. PDF output is drained through allBytes, which also closes the document, while
 * pictures and printer files are read straight from Data. The expected dot counts all rest on 8
 * dots per millimetre.
 */
#include "drop/drop_job.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "render/test_pdf.h"
#include "render/test_pictures.h"
#include "testkit/text.h"

namespace drop {
namespace {

// 58 x 40 mm in points, and 58 x 41.2 mm.
constexpr const char* kPage58x40 = "0 0 164.41 113.39";
// Points are millimetres / 25.4 × 72: 41.2 mm gives 116.79, and 40 mm gives 113.39.
constexpr const char* kPage58x41 = "0 0 164.41 116.79";

// A zero in either side makes a target without a roll; the tests pass 0×40 and 0×0 for that.
dropTarget target(std::string protocol, double w = 58, double h = 40) {
    auto t = chooseTarget({}, "tcp:127.0.0.1:9100", {});
    t->Protocol = std::move(protocol);
    t->Settings.W = w;
    t->Settings.H = h;
    return *t;
}

// The pages are identical, each with a black 50-point square, so every label count below must come
// to three.
std::string threePagePDF(const char* box = kPage58x40) {
    render::testing::PdfPageSpec page;
    page.mediaBox = box;
    page.content = "0 g 10 10 50 50 re f";
    return render::testing::writePDF({page, page, page});
}

// One byte per pixel, all 255; the cast keeps the product in size_t.
std::string whitePNG(int w, int h) {
    render::testing::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.rows.assign(static_cast<size_t>(w) * h, 255);
    return render::testing::writePNG(spec);
}

// Overwrites four bytes in place, highest first: 5,000 is 0x1388 and becomes 00 00 13 88. The
// string must already reach at + 4.
void putBigEndian(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A valid PNG header claiming the size, with the data of one pixel behind it.
std::string pngHeaderOnly(uint32_t w, uint32_t h) {
    std::string png = whitePNG(1, 1);
    putBigEndian(png, 16, w);
    putBigEndian(png, 20, h);
    // A PNG opens with an 8-byte signature, then the header chunk's length at 8, its type at 12,
    // and width and height at 16 and 20. The checksum covers the type and 13 data bytes, 17 in
    // all, and sits at 29. It must be redone after the size changes, or the header itself would be
    // invalid.
    const auto* chunk = reinterpret_cast<const Bytef*>(png.data() + 12);
    putBigEndian(png, 29, static_cast<uint32_t>(crc32(0, chunk, 17)));
    return png;
}

// The whole job as the print ways would receive it; the PDF is closed after.
std::string allBytes(dropJob& job) {
    std::string out, piece;
    auto next = jobPieces(job);
    // An error ends the loop just as the last piece does, so a page that fails to render shows up
    // as missing output.
    for (auto more = next(piece); more && *more; more = next(piece)) out += piece;
    // An open document holds the PDF lock, and some tests build a second PDF while the first job
    // is still in scope. Labels is released before the document it reads.
    job.Labels.reset();
    job.Doc.reset();
    return out;
}

TEST(BuildDrop, PdfPagesBecomeLabelsInEitherLanguage) {
    const std::string pdf = threePagePDF();
    auto [tspl, tsplErr] = buildDrop("box.pdf", pdf, target("tspl"));
    ASSERT_FALSE(tsplErr) << tsplErr.text();
    EXPECT_EQ(tspl.Kind, "pdf");
    EXPECT_EQ(tspl.Format, "tspl");
    EXPECT_EQ(tspl.Pages, 3);
    ASSERT_EQ(tspl.Sizes.size(), 3u);
    EXPECT_EQ(tspl.Sizes[2], (render::pageSize{58, 40}));
    const std::string tsplData = allBytes(tspl);
    EXPECT_TRUE(tsplData.starts_with("SIZE 58 mm,40 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\n"));
    EXPECT_TRUE(tsplData.ends_with("\r\nPRINT 1,1\r\n"));
    // A row is 58 bytes, that is 464 dots or 58 mm, and 320 rows make 40 mm; one bitmap is
    // expected per page.
    EXPECT_EQ(testkit::countOf(tsplData, "BITMAP 0,0,58,320,0,"), 3u);

    auto [zpl, zplErr] = buildDrop("box.pdf", pdf, target("zpl"));
    ASSERT_FALSE(zplErr) << zplErr.text();
    EXPECT_EQ(zpl.Format, "zpl");
    EXPECT_EQ(zpl.Pages, 3);
    const std::string zplData = allBytes(zpl);
    // The same label in ZPL gives its width in dots, 464, where the TSPL bitmap gives bytes.
    EXPECT_TRUE(zplData.starts_with("^XA^PW464^LL320^FO0,0^GFA,"));
    EXPECT_TRUE(zplData.ends_with("^FS^PQ1^XZ"));
    EXPECT_EQ(testkit::countOf(zplData, "^XA"), 3u);
    EXPECT_TRUE(zpl.Warn.empty());
}

TEST(BuildDrop, PdfOffTheRollIsRefusedButKeepsItsPages) {
    const std::string pdf = threePagePDF(kPage58x41);  // a PDF job reads it as it prints
    auto [job, err] = buildDrop("big.pdf", pdf, target("tspl"));
    ASSERT_TRUE(err);
    // A refused job has lost its label maker and never had Data, so nothing can reach a printer.
    EXPECT_TRUE(allBytes(job).empty());
    EXPECT_EQ(job.Pages, 3);
    EXPECT_EQ(job.Sizes.size(), 3u);

    // With no roll to compare against, the same pages are accepted and each label takes the page's
    // own 41.2 mm height.
    auto [own, ownErr] = buildDrop("big.pdf", pdf, target("tspl", 0, 40));
    ASSERT_FALSE(ownErr) << ownErr.text();
    EXPECT_TRUE(allBytes(own).starts_with("SIZE 58 mm,41.2 mm\r\n"));
}

TEST(BuildDrop, BrokenPdfsFailWithTheirMessages) {
    const std::string pdf = threePagePDF();
    const struct {
        const char* what;
        std::string bytes;
        const char* want;
    } cases[] = {
        {"truncated", pdf.substr(0, 30),
         "Файл не открывается как PDF: возможно, он повреждён или скачан не до конца."},
        {"no pages", render::testing::writePDF({}), "В PDF нет ни одной страницы."},
        {"named pdf, is text", "plain words",
         "Файл не открывается как PDF: возможно, он повреждён или скачан не до конца."},
    };
    // The name ends in an upper-case PDF, and that alone settles the kind for the plain text; all
    // three files then fail inside the PDF path, each with its own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [job, err] = buildDrop("label.PDF", c.bytes, target("tspl"));
        EXPECT_EQ(job.Kind, "pdf");
        EXPECT_EQ(err.text(), c.want);
    }
}

TEST(BuildDrop, PicturesAreCroppedAndWarnedAboutPastAMillimetre) {
    const struct {
        int w, h;
        bool warned;
    } cases[] = {{464, 320, false}, {472, 328, false}, {473, 320, true}, {464, 329, true}};
    // The roll is 464×320 dots and the allowance is 8, so 472×328 is the largest silent picture.
    // One dot more on either side warns, yet the file still prints at the roll's size.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto [job, err] = buildDrop("a.png", whitePNG(c.w, c.h), target("tspl"));
        ASSERT_FALSE(err) << err.text();
        EXPECT_EQ(job.Pages, 1);
        EXPECT_EQ(job.Sizes, (std::vector<render::pageSize>{{58, 40}}));
        EXPECT_EQ(job.Warn, c.warned ? "Картинка больше этикетки 58×40 мм, край не поместился." : "");
        EXPECT_TRUE(job.Data.starts_with("SIZE 58 mm,40 mm\r\n"));
    }
}

TEST(BuildDrop, WithoutARollAPictureMakesItsOwnLabel) {
    auto [job, err] = buildDrop("a.png", whitePNG(464, 320), target("zpl", 0, 0));
    ASSERT_FALSE(err) << err.text();
    // 464 / 8 is 58 and 320 / 8 is 40, so the label comes from the picture alone.
    EXPECT_EQ(job.Sizes, (std::vector<render::pageSize>{{58, 40}}));
    EXPECT_TRUE(job.Data.starts_with("^XA^PW464^LL320^"));
}

TEST(BuildDrop, PixelLimitIsCheckedBeforeDecoding) {
    const struct {
        uint32_t w, h;
        const char* want;
    } cases[] = {
        {10'000, 5'001, "Картинка слишком большая: в ней больше 50 миллионов точек."},
        // Exactly the limit passes the size test and fails only on the missing data.
        {10'000, 5'000, "Картинка не открывается: возможно, файл повреждён."},
    };
    // The message tells which step refused the file: 10,000×5,001 is 50,010,000 dots and stops at
    // the limit, while 10,000×5,000 equals it and goes on to the decoder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        auto [job, err] = buildDrop("huge.png", pngHeaderOnly(c.w, c.h), target("tspl"));
        EXPECT_EQ(err.text(), c.want);
    }
    // Here the name makes it a PNG, but no size can be read from the bytes, so it fails before the
    // limit is looked at.
    auto [job, err] = buildDrop("photo.png", "not a picture", target("tspl"));
    EXPECT_EQ(job.Kind, "png");
    EXPECT_EQ(err.text(), "Картинка не открывается: возможно, файл повреждён.");
}

TEST(BuildDrop, PrinterFilesGoAsTheyAreOnlyInTheirLanguage) {
    // The byte order mark and the blank lines must survive in Data untouched and must not be
    // counted as labels.
    const std::string zpl = "\xEF\xBB\xBF\n^XA^FDone^XZ\n^XA^FDtwo^XZ\n";
    auto [same, sameErr] = buildDrop("a.zpl", zpl, target("zpl"));
    ASSERT_FALSE(sameErr);
    EXPECT_EQ(same.Data, zpl);
    EXPECT_EQ(same.Pages, 2);
    EXPECT_TRUE(same.Sizes.empty());

    auto [other, otherErr] = buildDrop("a.zpl", zpl, target("tspl"));
    // Format names the target's language even when the file is in the other one.
    EXPECT_EQ(other.Format, "tspl");
    EXPECT_EQ(
        otherErr.text(),
        "Это файл для принтера ZPL, а принтер печатает TSPL. Если ваш принтер понимает ZPL, нажмите «Помочь "
        "с печатью» в окне Tolvane: переключим.");

    auto [unknown, unknownErr] = buildDrop("a.txt", "hello", target("tspl"));
    EXPECT_EQ(unknown.Kind, "unknown");
    EXPECT_EQ(unknownErr.text(),
              "Tolvane печатает PDF, PNG, JPG и файлы для принтера ZPL или TSPL, а этот файл не из них.");
}

}  // namespace
}  // namespace drop
