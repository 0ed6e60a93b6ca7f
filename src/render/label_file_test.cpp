/*
 * Checks the conversion from file bytes to printer commands, end to end. One test feeds the same
 * small drawing as PNG and as PDF and expects identical output from both; the other walks the
 * refusals and then proves that the PDF lock is free again.
 */
#include "render/label_file.h"

#include <gtest/gtest.h>

#include "render/pdf_document.h"
#include "render/test_pdf.h"
#include "render/test_pictures.h"

namespace render {
namespace {

TEST(LabelsFromFile, EveryKindToBothLanguages) {
    // A 16 x 8 dot picture and a 2 x 1 mm page (16 x 8 dots at 203 dpi, a
    // hair over 5.67 x 2.83 pt), both black on the left half.
    std::vector<uint8_t> rows(16 * 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) rows[y * 16 + x] = 0;
    const std::string png = testing::writePNG({16, 8, PNG_COLOR_TYPE_GRAY, 8, rows, {}, {}, false});
    const std::string pdf = testing::writePDF({{"0 0 5.6693 2.8346", "", "", "0 g 0 0 2.8346 2.8346 re f"}});
    const std::string bitmapTSPL = std::string(16, '\0');
    for (const auto& [name, bytes] : {std::pair{"png", png}, std::pair{"pdf", pdf}}) {
        SCOPED_TRACE(name);
        // Size 0 lets the label take its size from the content, so SIZE 2 mm,1 mm below is worked
        // out from 16 x 8 dots.
        auto tspl = labelsFromFile(bytes, {"tspl", 0, 0, 2, 203, false});
        ASSERT_TRUE(tspl.has_value()) << tspl.error().text();
        // In TSPL a 0 bit is black, so each row is 00 FF. The explicit length 16 keeps the zero
        // bytes, at which a plain C string would end.
        EXPECT_EQ(
            *tspl,
            "SIZE 2 mm,1 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\nBITMAP 0,0,2,8,0," +
                std::string("\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF\x00\xFF", 16) +
                "\r\nPRINT 1,1\r\n");
        // The given 2 x 1 mm matches the page, so the PDF passes its size check. ZPL prints 1 bits
        // black, hence FF00 for each row, and flip adds ^POI.
        auto zpl = labelsFromFile(bytes, {"zpl", 2, 1, 2, 203, true});
        ASSERT_TRUE(zpl.has_value()) << zpl.error().text();
        EXPECT_EQ(*zpl, "^XA^POI^PW16^LL8^FO0,0^GFA,16,16,2,FF00FF00FF00FF00FF00FF00FF00FF00^FS^PQ1^XZ");
    }
}

TEST(LabelsFromFile, Refusals) {
    const std::string pdf = testing::writePDF({{"0 0 200 100", "", "", ""}});
    struct Case {
        const char* name;
        std::string bytes;
        labelRequest request;
        const char* error;
    };
    // 200 pt is 200 * 25.4 / 72 = 70.6 mm, far off the 58 mm roll. The broken PDF carries the
    // marker, so its error comes from the opener and not from the file kind check.
    const Case cases[] = {
        {"text file", "hello", {}, kNotALabelFile},
        {"no pages", testing::writePDF({}), {}, kPdfNoPages},
        {"page off the roll",
         pdf,
         {"tspl", 58, 40, 2, 203, false},
         "В принтере рулон 58×40 мм, а этикетки 70.6×35.3 мм. Поменяйте рулон или размер в настройках "
         "принтера."},
        {"broken PDF", "%PDF-1.4 nothing else", {}, kPdfUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = labelsFromFile(c.bytes, c.request);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().text(), c.error);
    }
    EXPECT_EQ(pdfLockWaiters(), 0);
    // A lock left held would make this call wait for ever.
    EXPECT_TRUE(openCGPDF(pdf).has_value());  // every refusal closed its document
}

}  // namespace
}  // namespace render
