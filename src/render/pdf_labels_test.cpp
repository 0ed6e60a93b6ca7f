/*
 * Checks the PDF label jobs and the roll mismatch message against an in-memory document that needs
 * no real PDF. The fake hands out preset sizes, logs each render call and can fail on a chosen
 * page. The tests count or match commands in the finished jobs, so they pin down headers, dot
 * sizes and the stop at an error, but not the picture's bytes.
 */
#include "render/pdf_labels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testkit/text.h"

using ::testing::HasSubstr;

namespace render {
namespace {

// Pages of given sizes; Render gives a white page of the asked size, or the
// error set for a page.
class pagesOnTable : public pdfPages {
public:
    explicit pagesOnTable(std::vector<pageSize> sizes) : m_sizes(std::move(sizes)) {}
    int Count() const override { return static_cast<int>(m_sizes.size()); }
    pageSize SizeMM(int page) override { return m_sizes[page]; }
    base::Result<grayImage> Render(int page, int dpi) override {
        // Logged before the failure check, so the failing page counts as rendered too.
        rendered.push_back({page, dpi});
        if (page == failingPage) return base::fail("страница 2 PDF не нарисовалась");
        // The picture is 8×8 whatever page and dpi are asked for; the label dimensions the tests
        // look for come from the page sizes instead.
        return grayImage{8, 8, std::vector<uint8_t>(64, 0)};
    }
    // Page indexes start at 0, so -1 matches no page and every render succeeds.
    int failingPage = -1;
    std::vector<std::pair<int, int>> rendered;

private:
    std::vector<pageSize> m_sizes;
};

TEST(PdfLabels, RunsOfEqualSizesShareATsplHeader) {
    // d differs from a by a tenth of a millimetre in height, the smallest step page sizes have,
    // and must still break a run.
    const pageSize a{58, 40}, b{100, 150}, c{58, 30}, d{58, 40.1};
    struct Case {
        const char* name;
        std::vector<pageSize> sizes;
        size_t headers;
    };
    const Case cases[] = {
        {"A A B A", {a, a, b, a}, 3},
        {"58x40 58x40 58x30", {a, a, c}, 2},
        {"a tenth apart", {a, d, a}, 3},
        {"all equal", {a, a, a, a}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        pagesOnTable doc(k.sizes);
        auto tspl = pdfToTSPL(doc, pdfSizes(doc), 203, false, 2);
        ASSERT_TRUE(tspl.has_value());
        EXPECT_EQ(testkit::countOf(*tspl, "SIZE "), k.headers);
        // Headers are shared but prints are not: each page has its own PRINT, even inside a run.
        EXPECT_EQ(testkit::countOf(*tspl, "PRINT 1,1\r\n"), k.sizes.size());
        auto zpl = pdfToZPL(doc, pdfSizes(doc), 203, false);
        ASSERT_TRUE(zpl.has_value());
        EXPECT_EQ(testkit::countOf(*zpl, "^XA"), k.sizes.size());
    }
}

TEST(PdfLabels, EveryPageAtItsOwnSize) {
    pagesOnTable doc({{58, 40}, {100, 150}});
    auto tspl = pdfToTSPL(doc, pdfSizes(doc), 300, true, 3);
    ASSERT_TRUE(tspl.has_value());
    // rfind with position 0 can match only at the very start, so this is a "starts with" check. At
    // 300 dpi a millimetre is 12 dots here: 58 mm gives 696 dots, or 87 bytes a row, and 40 mm
    // gives 480 rows.
    EXPECT_EQ(tspl->rfind("SIZE 58 mm,40 mm\r\nGAP 3 mm,0 mm\r\nDIRECTION 0\r\nREFERENCE "
                          "0,0\r\nCLS\r\nBITMAP 0,0,87,480,0,",
                          0),
              0u);
    EXPECT_THAT(*tspl, HasSubstr("SIZE 100 mm,150 mm\r\nGAP 3 mm,0 mm\r\nDIRECTION 0\r\nREFERENCE "
                                 "0,0\r\nCLS\r\nBITMAP 0,0,150,1800,0,"));
    auto zpl = pdfToZPL(doc, pdfSizes(doc), 300, true);
    ASSERT_TRUE(zpl.has_value());
    // The graphic's byte count is row bytes times rows: 87 × 480 = 41760, and for the second page
    // 150 × 1800 = 270000.
    EXPECT_EQ(zpl->rfind("^XA^POI^PW696^LL480^FO0,0^GFA,41760,41760,87,", 0), 0u);
    EXPECT_THAT(*zpl, HasSubstr("^XZ^XA^POI^PW1200^LL1800^FO0,0^GFA,270000,270000,150,"));
    // The log holds the renders of both jobs, so this covers TSPL and ZPL alike.
    for (const auto& [page, dpi] : doc.rendered) EXPECT_EQ(dpi, 300) << "page " << page;
}

TEST(PdfLabels, FirstRenderErrorAbortsTheJob) {
    pagesOnTable doc({{58, 40}, {58, 40}, {58, 40}});
    doc.failingPage = 1;
    for (bool zpl : {false, true}) {
        SCOPED_TRACE(zpl ? "zpl" : "tspl");
        // Both languages share one document, so the log is emptied to count each job's renders
        // alone.
        doc.rendered.clear();
        auto out =
            zpl ? pdfToZPL(doc, pdfSizes(doc), 203, false) : pdfToTSPL(doc, pdfSizes(doc), 203, false, 2);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().text(), "страница 2 PDF не нарисовалась");
        // Page 0 and the failing page 1; page 2 must never be asked for.
        EXPECT_EQ(doc.rendered.size(), 2u);
    }
}

TEST(SizeMismatch, PagesOffTheRoll) {
    struct Case {
        const char* name;
        std::vector<pageSize> sizes;
        const char* message;
    };
    // All cases use a 58×40 roll. In "mixed" the 58×40 page is left out, the repeated 100×150 is
    // listed once, and 75×120 moves ahead of it by width.
    const Case cases[] = {
        {"mixed",
         {{58, 40}, {100, 150}, {75, 120}, {100, 150}},
         "В принтере рулон 58×40 мм, а этикетки 75×120, 100×150 мм. Поменяйте рулон или размер в настройках "
         "принтера."},
        {"1 mm off fits", {{59, 41}, {57, 39}}, ""},
        {"just over 1 mm",
         {{59.1, 40}},
         "В принтере рулон 58×40 мм, а этикетки 59.1×40 мм. Поменяйте рулон или размер в настройках "
         "принтера."},
        {"turned",
         {{40, 58}},
         "В принтере рулон 58×40 мм, а этикетки 40×58 мм. Поменяйте рулон или размер в настройках принтера."},
        {"same width, sorted by height",
         {{58, 60}, {58, 50}},
         "В принтере рулон 58×40 мм, а этикетки 58×50, 58×60 мм. Поменяйте рулон или размер в настройках "
         "принтера."},
        {"no pages", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeMismatch(c.sizes, 58, 40), c.message);
    }
}

}  // namespace
}  // namespace render
