// The built agent prints named files to a virtual printer on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/strings.h"
#include "drop/printer_on_loopback.h"
#include "render/image_to_gray.h"
#include "render/picture_decode.h"
#include "render/test_pdf.h"
#include "render/test_pictures.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"
#include "virtual_printer.h"

using ::testing::HasSubstr;

namespace drop {
namespace {

// A 58 x 40 mm page with a black box from 10 to 30 mm across and 10 to 20 mm
// down: at 8 dots per mm, dots 80..239 by 80..159.
std::string boxPDF(int pages) {
    render::testing::PdfPageSpec page;
    // In points, 72 to the inch: 164.41 is 58 mm and 113.39 is 40 mm.
    page.mediaBox = "0 0 164.41 113.39";
    // PDF measures y from the bottom edge: the box starts 20 mm up and is 10 mm high, so on a 40
    // mm page it lies 10 to 20 mm from the top.
    page.content = "0 g 28.35 56.69 56.69 28.35 re f";
    return render::testing::writePDF(std::vector<render::testing::PdfPageSpec>(pages, page));
}

// 58 x 40 mm at 8 dots per mm is 464 x 320, so the picture fills the label dot for dot. The upper
// 160 rows are black, the rest white.
std::string halfBlackPNG() {
    render::testing::PngSpec spec;
    spec.width = 464;
    spec.height = 320;
    spec.rows.assign(464 * 320, 255);
    for (int y = 0; y < 160; ++y) std::fill_n(spec.rows.begin() + y * 464, 464, 0);
    return render::testing::writePNG(spec);
}

using testing::PrinterOnLoopback;

// The print history holds one JSON object per line, in the order the files were handled. The empty
// piece after the last line break is skipped; a line that is not JSON breaks the helper's
// precondition.
std::vector<base::Json> history(const testkit::Sandbox& box) {
    std::vector<base::Json> out;
    for (const auto& line : base::split(testkit::slurp(box.dataDir() + "/prints.jsonl"), "\n"))
        if (!line.empty()) out.push_back(*base::parseJson(line));
    return out;
}

// The summary is the last thing a run writes. Trimming first keeps the final line break from
// making the last piece empty.
std::string lastLine(const std::string& text) {
    auto lines = base::split(base::trimSpace(text), "\n");
    return lines.back();
}

// The upper bounds are excluded, and only a value of exactly 0 counts, so grey edge dots are left
// out.
int blackDots(const render::grayImage& img, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += img.Pix[static_cast<size_t>(y) * img.W + x] == 0;
    return n;
}

// Writes the loopback printer into drop.json before each test, so the child process has a chosen
// printer and need not be told one.
class DropBatch : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.write(sandbox.dataDir() + "/drop.json", "{\"printer\": \"" + printer.id() + "\"}");
    }
    std::string file(const std::string& name, const std::string& bytes) {
        sandbox.write(sandbox.path(name), bytes);
        return sandbox.path(name);
    }
    // Declared before printer, whose initializer already asks it for a path.
    testkit::Sandbox sandbox;
    PrinterOnLoopback printer{sandbox.path("jobs")};
};

TEST_F(DropBatch, PrintsEveryFileAndRecordsIt) {
    const std::string png = halfBlackPNG();
    auto run = testkit::runChild(testkit::agentPath(), {file("a.pdf", boxPDF(2)), file("b.png", png)});
    EXPECT_EQ(run.status, 0) << run.err;
    // Two PDF pages and one picture make the three labels.
    EXPECT_EQ(run.out, "Напечатал 2 файла: 3 этикетки.\n");

    const auto& jobs = printer.finish();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].language, "tspl");
    ASSERT_EQ(jobs[0].previews.size(), 2u);
    EXPECT_EQ(jobs[1].previews.size(), 1u);
    // The preview shows the PDF's box where the PDF has it, and nothing else.
    auto preview = render::decodePNG(*base::readFile(jobs[0].previews[1]));
    ASSERT_TRUE(preview);
    const render::grayImage label = render::imageToGray(*preview);
    ASSERT_EQ(label.W, 464);
    ASSERT_EQ(label.H, 320);
    // Two dots are left off each side of the box, since its edges may round: columns 82 to 237 are
    // 156, rows 82 to 157 are 76, all of them black.
    EXPECT_EQ(blackDots(label, 82, 238, 82, 158), 156 * 76);
    // The whole label has no more black than the box widened by two dots, so nothing is drawn
    // elsewhere.
    EXPECT_EQ(blackDots(label, 0, 464, 0, 320), blackDots(label, 78, 242, 78, 162));

    const auto records = history(sandbox);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["kind"], "drop");
    EXPECT_EQ(records[0]["mode"], "cli");
    EXPECT_EQ(records[0]["file"], "a.pdf");
    EXPECT_EQ(records[0]["type"], "pdf");
    EXPECT_EQ(records[0]["pages"], 2);
    EXPECT_EQ(records[0]["sizes"], base::Json::parse(R"(["58×40","58×40"])"));
    EXPECT_EQ(records[0]["roll"], "58×40");
    EXPECT_EQ(records[0]["protocol"], "tspl");
    EXPECT_EQ(records[0]["protocol_from"], "guess");
    EXPECT_EQ(records[0]["dpi"], 203);
    EXPECT_EQ(records[0]["printer"], printer.id());
    // The recorded size has to match what the printer received.
    EXPECT_EQ(records[0]["bytes"], jobs[0].bytes);
    EXPECT_EQ(records[0]["ok"], true);
    EXPECT_EQ(records[1]["file"], "b.png");
    EXPECT_EQ(records[1]["type"], "png");

    // One copy is kept, of the last printed file: b.png has replaced a.pdf.
    EXPECT_EQ(testkit::slurp(sandbox.dataDir() + "/drop-last/printed.data"), png);
    auto described = base::parseJson(testkit::slurp(sandbox.dataDir() + "/drop-last/printed.json"));
    ASSERT_TRUE(described);
    EXPECT_EQ((*described)["name"], "b.png");
    EXPECT_EQ((*described)["size"], png.size());
    EXPECT_EQ(testkit::modeOf(sandbox.dataDir() + "/drop-last/printed.data"), 0600);
}

// Five paths, of which a.pdf and c.png print. The summary explains the first failure in full and
// only counts the other two, the text file and the folder.
TEST_F(DropBatch, ABrokenFileFailsAloneAndTheExitSaysSo) {
    auto run =
        testkit::runChild(testkit::agentPath(),
                          {file("a.pdf", boxPDF(1)), file("broken.pdf", "%PDF-1.4 cut"),
                           file("c.png", halfBlackPNG()), file("notes.txt", "hello"), sandbox.path("jobs")});
    EXPECT_EQ(run.status, 1);
    // A batch with any failure sends its whole summary to standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lastLine(run.err),
              "Напечатал 2 из 5. «broken.pdf» не напечатался. Файл не открывается как PDF: возможно, он "
              "повреждён или "
              "скачан не до конца. И ещё 2 файла не напечатались.");
    EXPECT_EQ(printer.finish().size(), 2u);

    const auto records = history(sandbox);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1]["ok"], false);
    EXPECT_EQ(records[1]["type"], "pdf");
    EXPECT_EQ(records[1]["error"],
              "Файл не открывается как PDF: возможно, он повреждён или скачан не до конца.");
    // Nothing was sent for this file, so its record has no byte count.
    EXPECT_FALSE(records[1].contains("bytes"));
    EXPECT_EQ(records[3]["type"], "unknown");
    EXPECT_EQ(records[4]["file"], "jobs");
    EXPECT_EQ(records[4]["error"], "Это папка. Перетащите сами файлы этикеток.");
    // A folder is never read, so the copy is of the last failed file that was.
    EXPECT_EQ(testkit::slurp(sandbox.dataDir() + "/drop-last/failed.data"), "hello");
}

TEST_F(DropBatch, AnAbsurdLabelSizeFailsTheFileWithItsSize) {
    // localSettings accepts any width and height above zero, so it does not stop this size. At 8
    // dots per mm each side would be 8,000,000 dots, far too many to draw, so the file has to fail
    // before a bitmap is made.
    sandbox.write(sandbox.dataDir() + "/drop.json",
                  "{\"printer\": \"" + printer.id() + "\", \"local\": {\"" + printer.id() +
                      "\": {\"w\": 1000000, \"h\": 1000000, \"gap\": 2, \"dpi\": 203}}}");
    auto run =
        testkit::runChild(testkit::agentPath(), {file("a.png", halfBlackPNG()), file("b.zpl", "^XA^XZ")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_THAT(lastLine(run.err),
                HasSubstr("Этикетка 1000000×1000000 мм слишком большая для печати — проверьте размер "
                          "этикетки."))
        << run.err;
    // Neither the picture nor the ready ZPL reached the printer.
    EXPECT_TRUE(printer.finish().empty());
    const auto records = history(sandbox);
    ASSERT_EQ(records.size(), 2u) << "the batch went on past the picture";
    EXPECT_EQ(records[0]["ok"], false);
}

}  // namespace
}  // namespace drop
