/*
 * Checks how the dispatcher refuses IDs, where it splits them, and that a USB ID is tried even
 * with direct USB switched off.
 */
#include "printers/print.h"

#include <gtest/gtest.h>

namespace printers {
namespace {

TEST(Print, RefusedIDs) {
    struct Case {
        const char* id;
        const char* error;
    };
    // Without a colon there is no scheme, hence the first message. ":rest" does have a colon, so
    // its scheme is empty and it gets the unknown-way message instead.
    const Case cases[] = {
        {"Label_58", "непонятный принтер \"Label_58\""},
        {"", "непонятный принтер \"\""},
        {"CUPS:Label_58", "агент не умеет печатать на \"CUPS\""},
        {"ipp:host", "агент не умеет печатать на \"ipp\""},
        {":rest", "агент не умеет печатать на \"\""},
        {"com:COM3", "на этой системе такой порт не поддерживается"},
        {"spool:Zebra", "на этой системе такой порт не поддерживается"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PrintResult r = Print(core::Config{}, c.id, "tspl", "PRINT 1\r\n");
        EXPECT_EQ(r.error.text(), c.error);
        EXPECT_EQ(r.status, "");
    }
}

TEST(Print, SplitsAtTheFirstColonOnly) {
    auto id = splitID("tcp:[::1]:9100");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->scheme, "tcp");
    EXPECT_EQ(id->rest, "[::1]:9100");
    EXPECT_FALSE(splitID("no-colon"));
}

TEST(Print, UsbIdIsPrintedToEvenWithDirectUsbOff) {
    ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    // The ID matches no attached printer. The "not found" error shows that the search was made
    // rather than refused because of the variable.
    PrintResult r = Print(core::Config{}, "usb:VID_0483&PID_5743#none", "tspl", "PRINT 1\r\n");
    ::unsetenv("ZENTREL_USB_DIRECT");
    EXPECT_EQ(r.error.text(), "USB-принтер не найден: отключён, выключен или подключён в другое гнездо");
}

}  // namespace
}  // namespace printers
