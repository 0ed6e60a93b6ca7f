// The two local copies of the server's printer settings that the settings
// intake writes: the rotation file and the drop printing settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/flips.h"
#include "printers/printer_settings.h"
#include "testkit/sandbox.h"

namespace app {
namespace {

using printers::loadPrinterSettings;
using printers::printerSettingsPath;
using printers::PrinterSettingsTable;
using printers::savePrinterSettings;

// A file that is replaced gets another inode, so equal numbers before and after a save show that
// it was not written again. A failed stat gives 0, and two missing files would therefore compare
// equal.
ino_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(Flips, CompactSortedAndWrittenOnce) {
    testkit::Sandbox sandbox;
    EXPECT_TRUE(loadFlips().empty());
    // Listed out of order, so the sorted keys expected below cannot come from the order given
    // here.
    const FlipTable flips = {{"usb:B", true}, {"cups:A", true}};
    saveFlips(flips);
    EXPECT_EQ(testkit::slurp(flipsPath()), R"({"cups:A":true,"usb:B":true})");
    EXPECT_EQ(testkit::modeOf(flipsPath()), 0600);
    const ino_t first = inodeOf(flipsPath());
    saveFlips(flips);
    EXPECT_EQ(inodeOf(flipsPath()), first) << "the same table twice writes the file once";
    EXPECT_EQ(loadFlips(), flips);
    // An emptied table still leaves a file holding an empty object.
    saveFlips({});
    EXPECT_EQ(testkit::slurp(flipsPath()), "{}");
}

const PrinterSettingsTable kTable = {
    {"usb:B", {58, 40, 2, 203, true, "tspl", 17.5}},
    {"cups:A", {100, 150, 3, 300, false, "", 1}},
};

// The exact bytes expected for kTable: cups:A comes first though the table lists it second, each
// level adds one space, and no newline ends the file. Only usb:B has a protocol line.
constexpr const char* kFile =
    "{\n"
    " \"cups:A\": {\n"
    "  \"w\": 100,\n  \"h\": 150,\n  \"gap\": 3,\n  \"dpi\": 300,\n  \"flip\": false,\n"
    "  \"updated\": 1\n"
    " },\n"
    " \"usb:B\": {\n"
    "  \"w\": 58,\n  \"h\": 40,\n  \"gap\": 2,\n  \"dpi\": 203,\n  \"flip\": true,\n"
    "  \"protocol\": \"tspl\",\n  \"updated\": 17.5\n"
    " }\n"
    "}";

TEST(PrinterSettingsFile, OneSpaceIndentSortedKeysOwnerOnly) {
    testkit::Sandbox sandbox;
    ASSERT_FALSE(savePrinterSettings(kTable));
    EXPECT_EQ(testkit::slurp(printerSettingsPath()), kFile);
    EXPECT_EQ(testkit::modeOf(printerSettingsPath()), 0600);
    EXPECT_EQ(loadPrinterSettings(), kTable);
}

TEST(PrinterSettingsFile, WritesOnlyWhatChanged) {
    testkit::Sandbox sandbox;
    // The test lays the file down itself, so the first save has to compare with what is on disk,
    // not with something it wrote earlier.
    sandbox.write(printerSettingsPath(), kFile);
    const ino_t first = inodeOf(printerSettingsPath());
    ASSERT_FALSE(savePrinterSettings(kTable));
    EXPECT_EQ(inodeOf(printerSettingsPath()), first) << "the file held these bytes already";
    ASSERT_FALSE(savePrinterSettings(kTable));
    EXPECT_EQ(inodeOf(printerSettingsPath()), first);
    PrinterSettingsTable changed = kTable;
    // One changed field is enough for a new file, and the inode must differ.
    changed["usb:B"].Flip = false;
    ASSERT_FALSE(savePrinterSettings(changed));
    EXPECT_NE(inodeOf(printerSettingsPath()), first);
    EXPECT_EQ(loadPrinterSettings(), changed);
}

TEST(PrinterSettingsFile, UnreadableReadsAsEmpty) {
    testkit::Sandbox sandbox;
    EXPECT_TRUE(loadPrinterSettings().empty());
    // JSON cut off inside an object reads like a missing file, and the save below can still
    // replace it.
    sandbox.write(printerSettingsPath(), "{\"usb:B\": {\"w\": 58,");
    EXPECT_TRUE(loadPrinterSettings().empty());
    ASSERT_FALSE(savePrinterSettings({}));
    EXPECT_EQ(testkit::slurp(printerSettingsPath()), "{}");
}

}  // namespace
}  // namespace app
