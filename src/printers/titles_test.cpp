/*
 * Checks language guessing, titles and display names against tables of IDs and expected text. The
 * first three tests need no set-up; the last two first give a canned answer for lpstat, because
 * printerNames reads the CUPS descriptions.
 */
#include "printers/titles.h"

#include <gtest/gtest.h>

#include "printers/stand_in_tools.h"

namespace printers {
namespace {

TEST(Titles, GuessProtocol) {
    struct Case {
        const char* text;
        const char* language;
    };
    // VID_0A5G has a letter that is no hex digit, so no vendor ID is found and, with no known word
    // either, the row falls through to "tspl".
    const Case cases[] = {
        {"usb:VID_0A5F&PID_0164#D4J1", "zpl"},
        {"usb:vid_0a5f&pid_0164@01100000", "zpl"},
        {"cups:zdesigner_GK420t", "zpl"},
        {"cups:ZDesigner-GX430", "zpl"},
        {"Zebra ZD420", "zpl"},
        {"tcp:zpl-printer.local", "zpl"},
        {"usb:VID_0483&PID_5743#1", "tspl"},
        {"cups:Xprinter_XP-365B", "tspl"},
        {"usb:VID_0A5G&PID_0164", "tspl"},
        {"", "tspl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(guessProtocol(c.text), c.language);
    }
}

TEST(Titles, PerScheme) {
    struct Case {
        const char *id, *kind, *name, *title;
    };
    // A known USB vendor overrides the given name: the XP-365B row is titled by its maker. Only
    // '#' ends the kept part of an unknown vendor's ID, so a location after '@' stays.
    const Case cases[] = {
        {"com:COM3", "", "", "Принтер на порту COM3"},
        {"tcp:10.0.0.5:9100", "tcp", "10.0.0.5:9100", "Сетевой принтер 10.0.0.5:9100"},
        {"usb:VID_0483&PID_5743#A1", "usb", "Термопринтер XP-365B (USB)", "Термопринтер Xprinter (USB)"},
        {"usb:VID_1234&PID_0001#SN9", "usb", "", "Принтер VID_1234&PID_0001 (USB)"},
        {"usb:VID_1234&PID_0001@01100000/1", "usb", "", "Принтер VID_1234&PID_0001@01100000/1 (USB)"},
        {"cups:Label_58", "cups", "Label_58", "Label_58"},
        {"dev:/dev/usb/lp0", "dev", "", "/dev/usb/lp0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(printerTitle(c.id, c.kind, c.name), c.title);
    }
}

TEST(Titles, RepeatsAreNumbered) {
    // Vendors 0483 and 0416 share one maker name, so their titles collide and count to 3. The
    // names a, b and c go unused.
    const std::vector<PrinterInfo> list = {
        {"usb:VID_0483&PID_5743@01100000", "usb", "a"},
        {"usb:VID_0483&PID_5743@01200000", "usb", "b"},
        {"cups:Label", "cups", "Label"},
        {"usb:VID_0416&PID_5011#X", "usb", "c"},
        {"dev:/x", "dev", "Label"},
    };
    EXPECT_EQ(printerTitles(list),
              (std::vector<std::string>{"Термопринтер Xprinter (USB)", "Термопринтер Xprinter (USB) 2",
                                        "Label", "Термопринтер Xprinter (USB) 3", "Label 2"}));
}

TEST(Titles, DisplayNames) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    tools.answer("lpstat -l -p",
                 "printer Label_58 is idle.\n\tDescription: Склад 58\nprinter Plain is idle.\n");
    const std::vector<PrinterInfo> list = {
        {"cups:Label_58", "cups", "Label_58"},
        {"cups:Plain", "cups", "Plain"},
        {"usb:VID_0483&PID_5743#A1", "usb", "Термопринтер XP-365B (USB)"},
        {"tcp:10.0.0.5", "tcp", "10.0.0.5"},
        {"dev:/dev/usb/lp0", "dev", ""},
    };
    const NameTable names = printerNames(list);
    // Plain has no description and its CUPS name is not copied from the list; the dev row has an
    // empty name. Neither gets an entry.
    EXPECT_EQ(names, (NameTable{{"cups:Label_58", "Склад 58"},
                                {"usb:VID_0483&PID_5743#A1", "Термопринтер XP-365B (USB)"},
                                {"tcp:10.0.0.5", "10.0.0.5"}}));
    EXPECT_EQ(printerName(names, "cups:Label_58"), "Склад 58");
    EXPECT_EQ(printerName(names, "cups:Office_Label_Printer"), "Office Label Printer");
    EXPECT_EQ(printerName(names, "plain"), "plain");
}

TEST(Titles, DisplayNamesWithoutCups) {
    testkit::Sandbox box;
    testing::StandInTools tools(box);
    tools.answer("lpstat -l -p", "1", ".exit");
    // Without descriptions the CUPS row is left out rather than falling back to its raw name.
    EXPECT_EQ(printerNames({{"cups:Label_58", "cups", "Label_58"}, {"tcp:h", "tcp", "h"}}),
              (NameTable{{"tcp:h", "h"}}));
}

}  // namespace
}  // namespace printers
