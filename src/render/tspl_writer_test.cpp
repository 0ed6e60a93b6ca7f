/*
 * Compares the output of the TSPL and ZPL writers with expected bytes, mostly by feeding both the
 * same pictures. The two formats use opposite bit polarity, so a picture's TSPL bytes are the
 * complement of its ZPL bytes, fill bits included. The remaining cases cover header numbers, copy
 * and picture counts, hex digits and the built-in test label.
 */
#include "render/tspl_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/zpl_writer.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace render {
namespace {

// A picture of a single grey value; in these tests 0 is black and 255 is white.
grayImage filled(int w, int h, uint8_t value) {
    return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, value)};
}

// A 2 x 1 mm label at 203 dpi is 16 x 8 dots; a black 10 x 4 picture lands
// centred at column 3, row 2.
TEST(LabelWriters, SmallLabelByteForByte) {
    const std::vector<grayImage> pictures = {filled(10, 4, 0)};
    // Two white rows, four rows with the picture, two white rows. E0 07 is 11100000 00000111,
    // whose ten zero bits in columns 3 to 12 are the black dots; ZPL sends the complement, 1FF8.
    const std::string rowsTSPL = std::string("\xFF\xFF\xFF\xFF", 4) +
                                 std::string("\xE0\x07\xE0\x07\xE0\x07\xE0\x07", 8) +
                                 std::string("\xFF\xFF\xFF\xFF", 4);
    EXPECT_EQ(toTSPL(pictures, 203, 1, false, 2, 1, 2),
              "SIZE 2 mm,1 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\nBITMAP 0,0,2,8,0," +
                  rowsTSPL + "\r\nPRINT 1,1\r\n");
    EXPECT_EQ(toZPL(pictures, 203, 1, false, 2, 1),
              "^XA^PW16^LL8^FO0,0^GFA,16,16,2,000000001FF81FF81FF81FF800000000^FS^PQ1^XZ");
}

TEST(LabelWriters, StandardLabelLayout) {
    // The picture has exactly the label's dot size, 58 x 8 by 40 x 8. A row is 58 bytes, so 320
    // rows make 18,560 bytes, or 37,120 hex digits in ZPL.
    const std::vector<grayImage> white = {filled(464, 320, 255)};
    const std::string head = "SIZE 58 mm,40 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\nREFERENCE 0,0\r\nCLS\r\n";
    EXPECT_EQ(toTSPL(white, 203, 1, false, 58, 40, 2),
              head + "BITMAP 0,0,58,320,0," + std::string(18'560, '\xFF') + "\r\nPRINT 1,1\r\n");
    EXPECT_EQ(toZPL(white, 203, 1, false, 58, 40),
              "^XA^PW464^LL320^FO0,0^GFA,18560,18560,58," + std::string(37'120, '0') + "^FS^PQ1^XZ");
}

TEST(LabelWriters, FlipOnlyChangesTheOrientationCommand) {
    const std::vector<grayImage> pictures = {filled(16, 8, 0)};
    const std::string plain = toTSPL(pictures, 203, 1, false, 2, 1, 2);
    const std::string flipped = toTSPL(pictures, 203, 1, true, 2, 1, 2);
    std::string expected = plain;
    // The pixels must stay as they are: the printer does the turning, so swapping this one command
    // has to give the whole flipped job.
    expected.replace(expected.find("DIRECTION 1"), 11, "DIRECTION 0");
    EXPECT_EQ(flipped, expected);
    // substr(3) drops the leading ^XA, which is put back in front together with ^POI.
    EXPECT_EQ(toZPL(pictures, 203, 1, true, 2, 1),
              "^XA^POI" + toZPL(pictures, 203, 1, false, 2, 1).substr(3));
}

TEST(LabelWriters, HeaderNumbersAndCounts) {
    struct Case {
        double w, h, gap;
        int dpi, copies, pictures;
        const char* head;
        const char* bitmap;
        const char* print;
    };
    // Bytes per row follow from truncated dots: 30.5 mm at 300 dpi is 366 dots, so 46 bytes. A dpi
    // of 600 counts as 203, so 209.9 mm is 1679.2, cut to 1679 dots and 210 bytes.
    const Case cases[] = {
        {58, 40, 2.5, 203, 1, 1, "SIZE 58 mm,40 mm\r\nGAP 2.5 mm,0 mm\r\n", "BITMAP 0,0,58,320,0,",
         "PRINT 1,1"},
        {58.5, 40, 0, 203, 3, 1, "SIZE 58.5 mm,40 mm\r\nGAP 0 mm,0 mm\r\n", "BITMAP 0,0,59,320,0,",
         "PRINT 1,3"},
        {30.5, 20, 2, 300, 1, 2, "SIZE 30.5 mm,20 mm\r\nGAP 2 mm,0 mm\r\n", "BITMAP 0,0,46,240,0,",
         "PRINT 1,1"},
        {209.9, 297, 2, 600, 1, 1, "SIZE 209.9 mm,297 mm\r\n", "BITMAP 0,0,210,2376,0,", "PRINT 1,1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const std::vector<grayImage> pictures(c.pictures, filled(8, 8, 0));
        const std::string out = toTSPL(pictures, c.dpi, c.copies, false, c.w, c.h, c.gap);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(out.rfind(c.head, 0), 0u);
        EXPECT_THAT(out, HasSubstr(c.bitmap));
        EXPECT_THAT(out, HasSubstr(std::string("\r\n") + c.print + "\r\n"));
        // CLS appears once per picture; copies change only the number after PRINT.
        EXPECT_EQ(testkit::countOf(out, "CLS\r\n"), static_cast<size_t>(c.pictures));
    }
}

TEST(LabelWriters, FillBitsOfNarrowRows) {
    // 30.5 mm at 300 dpi: 366 dots, 46 bytes a row, the last 2 bits fill.
    const std::vector<grayImage> black = {filled(366, 1, 0)};
    // 0.1 mm at 300 dpi is 1.2 dots, truncated to a single row.
    const std::string tspl = toTSPL(black, 300, 1, false, 30.5, 0.1, 2);
    const std::string bitmap = "BITMAP 0,0,46,1,0,";
    const size_t at = tspl.find(bitmap) + bitmap.size();
    // The last byte holds six black dots and two fill bits. Fill is white, so it is set in TSPL
    // (03) and clear in ZPL (FC).
    EXPECT_EQ(tspl.substr(at, 46), std::string(45, '\0') + "\x03");
    const std::string zpl = toZPL(black, 300, 1, false, 30.5, 0.1);
    EXPECT_THAT(zpl, HasSubstr(",46," + std::string(90, 'F') + "FC" + "^FS"));
}

TEST(LabelWriters, HexDigits) {
    std::string out = "x";
    // 09 and 0A sit on either side of the step from digits to letters, and the x shows that
    // existing text is kept.
    appendHex(out, {0x00, 0x09, 0x0A, 0x7F, 0xA5, 0xFF});
    EXPECT_EQ(out, "x00090A7FA5FF");
}

TEST(TestLabel, Text) {
    struct Case {
        const char* title;
        double w, h, gap;
        const char* expected;
    };
    // The bar is 58 x 8 - 48 = 416 dots in the first case and 58.5 x 8 - 48 = 420 in the second.
    const Case cases[] = {
        {"TEST 25.12 09:05", 58, 40, 0,
         "SIZE 58 mm,40 mm\r\nGAP 2 mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nTEXT 24,24,\"3\",0,1,1,\"TEST 25.12 "
         "09:05\"\r\n"
         "TEXT 24,64,\"2\",0,1,1,\"58x40 mm\"\r\nBAR 24,100,416,3\r\nPRINT 1,1\r\n"},
        {"say \"hi\"", 58.5, 30, 3.5,
         "SIZE 58.5 mm,30 mm\r\nGAP 3.5 mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nTEXT 24,24,\"3\",0,1,1,\"say "
         "'hi'\"\r\n"
         "TEXT 24,64,\"2\",0,1,1,\"58.5x30 mm\"\r\nBAR 24,100,420,3\r\nPRINT 1,1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(testLabel(c.title, c.w, c.h, c.gap), c.expected);
    }
}

}  // namespace
}  // namespace render
