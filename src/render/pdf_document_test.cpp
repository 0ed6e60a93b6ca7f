// Real MuPDF behind the bridge, on PDFs written by the test.
#include "render/pdf_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/file_copy.h"
#include "render/gray_image.h"
#include "render/test_pdf.h"
#include "testkit/sandbox.h"

namespace render {
namespace {

using testing::PdfPageSpec;
using testing::writePDF;

struct dotBox {
    int x0, y0, x1, y1;  // inclusive, from the top-left
    bool operator==(const dotBox&) const = default;
};

std::ostream& operator<<(std::ostream& os, const dotBox& b) {
    return os << "columns " << b.x0 << ".." << b.x1 << ", rows " << b.y0 << ".." << b.y1;
}

// True when the dots below 128 are exactly the boxes given.
::testing::AssertionResult blackExactly(const grayImage& img, const std::vector<dotBox>& boxes) {
    for (int y = 0; y < img.H; ++y)
        for (int x = 0; x < img.W; ++x) {
            bool inside = false;
            for (const auto& b : boxes) inside |= x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
            const bool black = img.Pix[static_cast<size_t>(y) * img.W + x] < 128;
            if (black != inside)
                return ::testing::AssertionFailure()
                       << "dot " << x << "," << y << (black ? " black" : " white");
        }
    return ::testing::AssertionSuccess();
}

std::unique_ptr<pdfDoc> open(const std::string& bytes) {
    auto doc = openCGPDF(bytes);
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().text());
    return doc ? std::move(*doc) : nullptr;
}

std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sizing and drawing a page through the page map once kept a reference to
// the page object that outlived the document; the address run's leak check
// fails this test when one is left.
TEST(PdfDocument, PagesLeaveNothingBehindAfterClose) {
    const std::string bytes = readFixture("pdf_two_pages.pdf");
    ASSERT_FALSE(bytes.empty());
    for (int round = 0; round < 3; ++round) {
        auto doc = open(bytes);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->Count(), 2);
        for (int page = 0; page < doc->Count(); ++page) {
            EXPECT_GT(doc->SizeMM(page).width, 0);
            EXPECT_TRUE(doc->CheckSize(page, 50).ok());
            auto img = doc->Render(page, 50);
            ASSERT_TRUE(img.has_value());
            EXPECT_GT(img->W, 0);
        }
        doc->Close();
    }
}

// A page whose parent is its own parent, in a tree whose count is wrong: the
// document opens and sizes it, MuPDF refuses to draw it, and that refusal
// once kept the page's object alive past the close. The address run's leak
// check fails this test when it is left.
TEST(PdfDocument, APageRefusedForItsParentsLeavesNothingBehind) {
    const std::string bytes = readFixture("pdf_leaks_on_open.pdf");
    ASSERT_FALSE(bytes.empty());
    for (int round = 0; round < 3; ++round) {
        auto doc = open(bytes);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->Count(), 2);
        EXPECT_EQ(doc->SizeMM(0), (pageSize{3.5, 0.4}));
        auto img = doc->Render(0, 203);
        ASSERT_FALSE(img.has_value());
        EXPECT_EQ(img.error().text(), "страница 1 PDF не нарисовалась");
        doc->Close();
    }
}

// A page billions of points across once sized its dots as an int it does not fit.
TEST(PdfDocument, APagePastAnyCountOfDotsIsNotALabel) {
    const std::string bytes = readFixture("pdf_page_past_int_dots.pdf");
    ASSERT_FALSE(bytes.empty());
    auto doc = open(bytes);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->Count(), 1);
    for (int dpi : {50, 203, 300}) {
        SCOPED_TRACE(dpi);
        const char* refused = "страница 1 размером 1154571924×0 мм — это не этикетка";
        EXPECT_EQ(doc->CheckSize(0, dpi).text(), refused);
        auto img = doc->Render(0, dpi);
        ASSERT_FALSE(img.has_value());
        EXPECT_EQ(img.error().text(), refused);
    }
}

// A page tree whose count is negative once sized the page map from it.
TEST(PdfDocument, NegativePageCountIsNoPages) {
    const std::string bytes = readFixture("pdf_negative_count.pdf");
    ASSERT_FALSE(bytes.empty());
    auto doc = openCGPDF(bytes);
    if (!doc) return;  // refusing it is as good
    EXPECT_EQ((*doc)->Count(), 0);
    EXPECT_EQ((*doc)->SizeMM(0), pageSize{});
    (*doc)->Close();
}

// Page trees that are broken beyond reading page by page.
TEST(PdfDocument, BrokenPageTreesAreUnreadable) {
    const char* fixtures[] = {
        // billions of pages claimed in a few hundred bytes
        "pdf_count_past_file.pdf",
        // nodes that are no pages, on which a page's lookup from the root
        // looped for ever, taking memory as it went
        "pdf_looping_page_tree.pdf",
    };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        const std::string bytes = readFixture(name);
        ASSERT_FALSE(bytes.empty());
        auto doc = openCGPDF(bytes);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(doc.error().text(), kPdfUnreadable);
    }
}

// A 200 x 100 pt page with a black rectangle from (20, 10) to (60, 30) in PDF space.
const char* kRect = "0 g 20 10 40 20 re f";

TEST(PdfDocument, RectangleLandsOnItsDots) {
    struct Case {
        const char* name;
        PdfPageSpec page;
        int dpi;
        int W, H;
        dotBox box;
    };
    const Case cases[] = {
        {"72 dpi", {"0 0 200 100", "", "", kRect}, 72, 200, 100, {20, 70, 59, 89}},
        {"144 dpi", {"0 0 200 100", "", "", kRect}, 144, 400, 200, {40, 140, 119, 179}},
        // Inch-aligned so that 203 dpi edges fall on whole dots.
        {"203 dpi", {"0 0 288 216", "", "", "0 g 72 72 72 72 re f"}, 203, 812, 609, {203, 203, 405, 405}},
        {"origin away from zero",
         {"100 50 300 150", "", "", "0 g 120 60 40 20 re f"},
         72,
         200,
         100,
         {20, 70, 59, 89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = open(writePDF({c.page}));
        ASSERT_TRUE(doc);
        auto img = doc->Render(0, c.dpi);
        ASSERT_TRUE(img.has_value()) << img.error().text();
        ASSERT_EQ(img->W, c.W);
        ASSERT_EQ(img->H, c.H);
        EXPECT_TRUE(blackExactly(*img, {c.box})) << c.box;
    }
}

// The printed dots of the middle row, after the label's threshold, as runs
// of one colour from the left edge.
std::vector<std::pair<bool, int>> printedRuns(const grayImage& img) {
    const grayImage printed = fitLabel(img, img.W, img.H);
    std::vector<std::pair<bool, int>> runs;
    const uint8_t* row = printed.Pix.data() + static_cast<size_t>(img.H / 2) * img.W;
    for (int x = 0; x < img.W; ++x) {
        const bool black = row[x] == 0;
        if (runs.empty() || runs.back().first != black) runs.push_back({black, 0});
        ++runs.back().second;
    }
    return runs;
}

// The dots whose centres lie between a and b (in dots).
int centresInside(double a, double b) {
    return std::max(0, static_cast<int>(std::ceil(b - 0.5) - std::ceil(a - 0.5)));
}

// A dot is black exactly when its centre lies inside a shape: bars and spaces
// of an EAN code's 0.33 mm modules each print the dots whose centres they
// hold, so on average their drawn width; a stroke thinner than a dot is drawn
// one dot wide, so that a hairline never vanishes.
TEST(PdfDocument, BarsAndSpacesPrintTheDotsWhoseCentresTheyHold) {
    const double pt = 72 / 25.4;
    const double module = 0.33;
    // Bar widths in modules, each followed by a one-module space, then
    // one-module bars followed by wider spaces, as in an EAN-13 code.
    const std::vector<std::pair<int, int>> code = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3},
                                                   {1, 4}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 2},
                                                   {2, 4}, {1, 1}, {2, 1}, {1, 1}};
    const double hairlines[] = {0.1, 0.15, 0.2};  // stroke widths in mm
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const double dots = dpi / 25.4;  // per mm
        std::string content = "0 g ";
        std::vector<std::pair<double, double>> shapes;  // black, left to right, edges in dots
        double x = 2.1;                                 // mm
        for (auto [bar, space] : code) {
            content += std::to_string(x * pt) + " 0 " + std::to_string(bar * module * pt) + " 30 re f ";
            shapes.push_back({x * dots, (x + bar * module) * dots});
            x += (bar + space) * module;
        }
        for (double width : hairlines) {
            // Centred between two dots, where a stroke thinner than a dot holds no centre.
            x = std::round((x + 1.37) * dots) / dots;
            content += std::to_string(width * pt) + " w " + std::to_string(x * pt) + " 0 m " +
                       std::to_string(x * pt) + " 30 l S ";
            const double half = std::max(width * dots, 1.0) / 2;
            shapes.push_back({x * dots - half, x * dots + half});
        }
        auto doc = open(writePDF({{"0 0 " + std::to_string(40 * pt) + " 30", "", "", content}}));
        ASSERT_TRUE(doc);
        auto img = doc->Render(0, dpi);
        ASSERT_TRUE(img.has_value()) << img.error().text();
        const auto runs = printedRuns(*img);
        // White before the first shape, then each shape and the white after it.
        ASSERT_EQ(runs.size(), 2 * shapes.size() + 1);
        double barError = 0, spaceError = 0;
        for (size_t i = 0; i < 2 * shapes.size() - 1; ++i) {
            const bool black = i % 2 == 0;
            const double x0 = black ? shapes[i / 2].first : shapes[i / 2].second;
            const double x1 = black ? shapes[i / 2].second : shapes[i / 2 + 1].first;
            const auto [printedBlack, printed] = runs[i + 1];
            SCOPED_TRACE((black ? "shape " : "space after shape ") + std::to_string(i / 2) + ", drawn " +
                         std::to_string(x1 - x0) + " dots from " + std::to_string(x0));
            ASSERT_EQ(printedBlack, black);
            // MuPDF places an edge to about a sixteenth of a dot.
            const double slack = 0.1;
            EXPECT_GE(printed, centresInside(x0 + slack, x1 - slack));
            EXPECT_LE(printed, std::max(1, centresInside(x0 - slack, x1 + slack)));
            if (i / 2 + 1 < code.size()) (black ? barError : spaceError) += printed - (x1 - x0);
        }
        const double spaces = static_cast<double>(code.size() - 1);
        EXPECT_LT(std::abs(barError / spaces), 0.5) << "bars print " << barError / spaces << " dots wider";
        EXPECT_LT(std::abs(spaceError / spaces), 0.5)
            << "spaces print " << spaceError / spaces << " dots wider";
    }
}

// A 2 x 2 grey image over the whole 100 x 100 pt page, black top-left and
// bottom-right, marked to be smoothed when scaled.
TEST(PdfDocument, ImagesAreDrawnWithoutSmoothing) {
    struct Case {
        const char* name;
        const char* interpolate;
    };
    const Case cases[] = {{"marked /I true", "/I true"}, {"unmarked", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPageSpec page;
        page.mediaBox = "0 0 100 100";
        page.content = std::string("q 100 0 0 100 0 0 cm BI /W 2 /H 2 /BPC 8 /CS /G ") + c.interpolate +
                       " ID " + std::string("\x00\xff\xff\x00", 4) + " EI Q";
        auto doc = open(writePDF({page}));
        ASSERT_TRUE(doc);
        auto img = doc->Render(0, 203);
        ASSERT_TRUE(img) << img.error().text();
        int grey = 0;
        for (uint8_t v : img->Pix) grey += v != 0 && v != 255;
        EXPECT_EQ(grey, 0) << "dots between black and white";
        const int half = img->W / 2;
        EXPECT_TRUE(blackExactly(*img, {{0, 0, half - 1, half - 1}, {half, half, img->W - 1, img->H - 1}}));
    }
}

TEST(PdfDocument, RotationTurnsThePageAsAViewerShowsIt) {
    struct Case {
        const char* rotate;
        int W, H;
        dotBox box;
    };
    const Case cases[] = {
        {"0", 200, 100, {20, 70, 59, 89}},     {"90", 100, 200, {10, 20, 29, 59}},
        {"180", 200, 100, {140, 10, 179, 29}}, {"270", 100, 200, {70, 140, 89, 179}},
        {"-90", 100, 200, {70, 140, 89, 179}}, {"450", 100, 200, {10, 20, 29, 59}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("rotate ") + c.rotate);
        auto doc = open(writePDF({{"0 0 200 100", "", c.rotate, kRect}}));
        ASSERT_TRUE(doc);
        auto img = doc->Render(0, 72);
        ASSERT_TRUE(img.has_value()) << img.error().text();
        ASSERT_EQ(img->W, c.W);
        ASSERT_EQ(img->H, c.H);
        EXPECT_TRUE(blackExactly(*img, {c.box})) << c.box;
    }
}

TEST(PdfDocument, SizesFromTheCropBoxAsDisplayed) {
    // 40 x 58 mm turned by 90 degrees reports 58 x 40.
    auto doc = open(writePDF({{"0 0 113.386 164.409", "", "90", ""},
                              {"0 0 595 842", "", "", ""},
                              {"0 0 595 842", "10 10 174.41 123.39", "-90", ""},
                              {"0 0 0 0", "", "", ""}}));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Count(), 4);
    EXPECT_EQ(doc->SizeMM(0), (pageSize{58, 40}));
    EXPECT_EQ(doc->SizeMM(1), (pageSize{209.9, 297}));
    EXPECT_EQ(doc->SizeMM(2), (pageSize{40, 58}));
    EXPECT_EQ(doc->SizeMM(3), (pageSize{0, 0}));
    EXPECT_EQ(doc->SizeMM(4), (pageSize{0, 0}));  // no such page
}

// Boxes and turns left out of a page come from its parents, each page from
// its own: two parents in a row that say different things.
TEST(PdfDocument, SizesInheritedFromEachPagesOwnParents) {
    auto doc = open(testing::writeObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 /Rotate 90 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /MediaBox [0 0 200 100] >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [0 0 300 150]"
        " /CropBox [0 0 100 150] /Rotate 0 >>",
        "<< /Type /Page /Parent 3 0 R >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 50 60] >>",
        "<< /Type /Page /Parent 4 0 R >>",
        "<< /Type /Page /Parent 4 0 R /CropBox [0 0 300 50] /Rotate 270 >>",
    }));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Count(), 4);
    auto& pdf = static_cast<cgPDF&>(*doc);
    EXPECT_EQ(pdf.sizePt(0), std::make_pair(100.0, 200.0));
    EXPECT_EQ(pdf.sizePt(1), std::make_pair(60.0, 50.0));
    EXPECT_EQ(pdf.sizePt(2), std::make_pair(100.0, 150.0));
    EXPECT_EQ(pdf.sizePt(3), std::make_pair(50.0, 300.0));
}

// MuPDF's parsed objects are let go every hundred or so pages of a run; pages
// sharing one resource dictionary and picture still draw each its own bar.
TEST(PdfDocument, LongRunsOfPagesSharingResourcesDrawEachPage) {
    const int pages = 140;
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "", "<< /XObject << /Im1 4 0 R >> >>",
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8"
        " /Filter /ASCIIHexDecode /Length 3 >>\nstream\n00>\nendstream"};
    std::string kids;
    for (int i = 0; i < pages; ++i) {
        const std::string content =
            "0 g " + std::to_string(i) + " 0 1 20 re f q 10 0 0 10 180 0 cm /Im1 Do Q";
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 20] /Resources 3 0 R /Contents " +
                          std::to_string(objects.size() + 2) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    auto doc = open(testing::writeObjects(objects));
    ASSERT_TRUE(doc);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        auto img = doc->Render(i, 72);
        ASSERT_TRUE(img.has_value()) << img.error().text();
        EXPECT_TRUE(blackExactly(*img, {{i, 0, i, 19}, {180, 10, 189, 19}}));
    }
}

TEST(PdfDocument, CropBoxLimitsWhatIsDrawn) {
    // Crop 50..150 of a 200 pt wide page: the first rectangle is cut at x = 50.
    auto doc =
        open(writePDF({{"0 0 200 100", "50 0 150 100", "", "0 g 20 10 40 20 re f 100 50 20 20 re f"}}));
    ASSERT_TRUE(doc);
    auto img = doc->Render(0, 72);
    ASSERT_TRUE(img.has_value()) << img.error().text();
    ASSERT_EQ(img->W, 100);
    ASSERT_EQ(img->H, 100);
    EXPECT_TRUE(blackExactly(*img, {{0, 70, 9, 89}, {50, 30, 69, 49}}));
}

TEST(PdfDocument, ColoursBecomeLuma) {
    auto doc = open(writePDF({{"0 0 30 10", "", "", "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 0 10 10 re f"}}));
    ASSERT_TRUE(doc);
    auto img = doc->Render(0, 72);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->Pix[5], 76);    // red
    EXPECT_EQ(img->Pix[15], 29);   // blue
    EXPECT_EQ(img->Pix[25], 255);  // the white ground
}

TEST(PdfDocument, PageErrorsKeepTheDocumentUsable) {
    // A0, a page of no size, then a label.
    auto doc = open(writePDF(
        {{"0 0 2383.94 3370.39", "", "", ""}, {"0 0 0 0", "", "", ""}, {"0 0 200 100", "", "", kRect}}));
    ASSERT_TRUE(doc);
    struct Case {
        int page;
        const char* error;
    };
    const Case cases[] = {
        {0, "страница 1 размером 841×1189 мм — это не этикетка"},
        {1, "страница 2 размером 0×0 мм — это не этикетка"},
        {7, "страница 8 размером 0×0 мм — это не этикетка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto img = doc->Render(c.page, 203);
        ASSERT_FALSE(img.has_value());
        EXPECT_EQ(img.error().text(), c.error);
    }
    auto label = doc->Render(2, 72);
    ASSERT_TRUE(label.has_value());
    EXPECT_TRUE(blackExactly(*label, {{20, 70, 59, 89}}));
}

TEST(PdfDocument, OpenFailures) {
    const std::string good = writePDF({{"0 0 200 100", "", "", kRect}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", kPdfUnreadable},
        {"not a PDF", "^XA^FDhello^FS^XZ", kPdfUnreadable},
        {"header only", "%PDF-1.4\n", kPdfUnreadable},
        {"user password", readFixture("pdf_user_password.pdf"), kPdfLocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = openCGPDF(c.bytes);
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(doc.error().text(), c.error);
    }
    // Every failure above gave the lock back.
    auto doc = open(good);
    ASSERT_TRUE(doc);
}

TEST(PdfDocument, OwnerPasswordOnlyOpensAndPrints) {
    auto doc = open(readFixture("pdf_owner_password.pdf"));
    ASSERT_TRUE(doc);
    auto img = doc->Render(0, 72);
    ASSERT_TRUE(img.has_value()) << img.error().text();
    EXPECT_TRUE(blackExactly(*img, {{20, 70, 59, 89}}));
}

TEST(PdfDocument, BytesAreCopiedAtOpening) {
    std::string bytes = writePDF({{"0 0 200 100", "", "", kRect}});
    auto doc = open(bytes);
    ASSERT_TRUE(doc);
    bytes.assign(bytes.size(), 'x');
    auto img = doc->Render(0, 72);
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(blackExactly(*img, {{20, 70, 59, 89}}));
}

TEST(PdfDocument, SharedBytesOpenAsACopyDoes) {
    const std::string bytes = writePDF({{"0 0 200 100", "", "", kRect}, {"0 0 100 50", "", "90", ""}});
    auto shared = openSharedPDF(bytes);
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ((*shared)->Count(), 2);
    EXPECT_DOUBLE_EQ((*shared)->SizeMM(1).width, 17.6);  // 50 pt across once turned
    auto img = (*shared)->Render(0, 72);
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(blackExactly(*img, {{20, 70, 59, 89}}));
    (*shared)->Close();  // gives the lock back like any document
    EXPECT_TRUE(openSharedPDF(bytes).has_value());
    EXPECT_EQ(openSharedPDF("%PDF-1.4\n").error().text(), kPdfUnreadable);
}

// What a document opened by either way reads: its open error, else every
// page's size and label dots, or the page's error.
std::string readAll(base::Result<std::unique_ptr<pdfDoc>> opened) {
    if (!opened) return "error: " + opened.error().text();
    const std::unique_ptr<pdfDoc> closing = std::move(*opened);
    auto& doc = static_cast<cgPDF&>(*closing);
    std::string seen = "pages " + std::to_string(doc.Count()) + "\n";
    for (int i = 0; i < doc.Count(); ++i) {
        const auto [w, h] = doc.sizePt(i);
        seen += std::to_string(w) + " x " + std::to_string(h) + ": ";
        auto img = doc.Render(i, 203);
        const std::string_view dots(reinterpret_cast<const char*>(img ? img->Pix.data() : nullptr),
                                    img ? img->Pix.size() : 0);
        seen += img ? std::to_string(img->W) + " " + std::to_string(img->H) + " dots " +
                          std::to_string(std::hash<std::string_view>{}(dots))
                    : img.error().text();
        seen += "\n";
    }
    return seen;
}

// Pages padded so that the file spans many of the pieces a file is read in.
std::string paddedPDF() {
    std::vector<PdfPageSpec> pages;
    for (int i = 0; i < 30; ++i)
        pages.push_back({"0 0 100 50", "", i % 2 ? "90" : "",
                         "% " + std::string(1500, 'x') + "\n0 g " + std::to_string(i) + " 10 30 20 re f"});
    return writePDF(pages);
}

TEST(PdfDocument, FileOpensAsItsBytesDo) {
    const std::string cases[] = {
        paddedPDF(),
        writePDF({{"0 0 113.386 164.409", "", "90", kRect},
                  {"0 0 595 842", "10 10 174.41 123.39", "-90", kRect},
                  {"0 0 0 0", "", "", ""},
                  {"0 0 200 100", "50 0 150 100", "", "1 0 0 rg 20 10 40 20 re f 100 50 20 20 re f"}}),
        testing::writeObjects({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 /MediaBox [0 0 200 100] >>",
            "<< /Type /Page /Parent 2 0 R >>",
            "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /CropBox [0 0 100 50] /Rotate 0 >>",
            "<< /Type /Page /Parent 4 0 R >>",
        }),
        readFixture("pdf_owner_password.pdf"),
        readFixture("pdf_user_password.pdf"),
        "%PDF-1.4\n",
        "^XA^FDhello^FS^XZ",
    };
    testkit::Sandbox box;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string path = box.path("dropped.pdf");
        box.write(path, cases[i]);
        auto copy = base::FileCopy::of(path, cases[i].size());
        ASSERT_TRUE(copy) << copy.error().text();
        ASSERT_GE(copy->fd(), 0);
        const std::string fromBytes = readAll(openSharedPDF(cases[i]));
        EXPECT_EQ(readAll(openFilePDF(copy->fd(), static_cast<int64_t>(cases[i].size()))), fromBytes);
        // The dropped file changed: the copy still reads as it was.
        box.write(path, "%PDF-1.4\n");
        EXPECT_EQ(readAll(openFilePDF(copy->fd(), static_cast<int64_t>(cases[i].size()))), fromBytes);
    }
    EXPECT_EQ(readAll(openFilePDF(-1, 100)), std::string("error: ") + kPdfUnreadable);
}

TEST(PdfDocument, SecondOpenWaitsForClose) {
    const std::string bytes = writePDF({{"0 0 200 100", "", "", kRect}});
    auto first = open(bytes);
    ASSERT_TRUE(first);
    std::atomic<bool> opened = false;
    std::thread second([&] {
        auto doc = openCGPDF(bytes);
        opened = doc.has_value();
    });
    while (pdfLockWaiters() == 0) std::this_thread::yield();
    EXPECT_FALSE(opened);
    first->Close();
    first->Close();  // a second Close does nothing
    second.join();
    EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace render
