/*
 * Runs the address parser over a table of typed texts and compares pairs of spellings. A row with
 * an entry must parse to exactly that text. A row with an empty entry must be refused with a
 * message that contains the given piece, so changing the wording of an error can break a row.
 */
#include "network/address.h"

#include <gtest/gtest.h>

namespace network {
namespace {

TEST(Address, EntriesKeptAndRefused) {
    struct Case {
        const char* typed;
        const char* entry;    // "" when refused
        const char* because;  // a piece of the refusal
    };
    // The literal with \x01 is split in two because a hex escape takes every hex digit that
    // follows; joined, \x010 would be a different character.
    const Case cases[] = {
        {"192.168.1.50", "192.168.1.50", ""},
        {"  192.168.1.50:9101 ", "192.168.1.50:9101", ""},
        {"printer.local:09100", "printer.local:9100", ""},
        {"Zebra-Pack_2", "Zebra-Pack_2", ""},
        {"[fe80::1]:9100", "[fe80::1]:9100", ""},
        {"[fe80::1%eth0]", "[fe80::1%eth0]:9100", ""},
        {"2001:db8::5", "[2001:db8::5]:9100", ""},
        {"", "", "пустой"},
        {"   ", "", "пустой"},
        {"http://192.168.1.50", "", "без «tcp:», «http://»"},
        {"socket://10.0.0.5:9100", "", "без «tcp:», «http://»"},
        {"tcp:10.0.0.5", "", "без «tcp:», «http://»"},
        {"10.0.0.5\n", "10.0.0.5", ""},  // a final line break is a blank around it
        {"10.0.\x01"
         "0.5",
         "", "управляющий символ"},
        {"10.0.0.5\x7f", "", "управляющий символ"},
        {"10.0.0.5 9100", "", "пробелов"},
        {"10.0.0.5:0", "", "вне 1–65535"},
        {"10.0.0.5:65536", "", "вне 1–65535"},
        {"10.0.0.5:", "", "не число"},
        {"10.0.0.5:x", "", "не число"},
        {":9100", "", "нет адреса"},
        {"fe80::1:9100", "", "[fe80::1]:9100"},
        {"[fe80::1]9100", "", "после «]»"},
        {"[fe80::1", "", "квадратных скобках"},
        {"[10.0.0.5]:9100", "", "квадратных скобках"},
        {"принтер.local", "", "недопустимые знаки"},
        {"a:b:c", "", "не понял адрес"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto entry = parseAddress(c.typed);
        // An empty entry marks the row as a refusal.
        if (*c.entry) {
            ASSERT_TRUE(entry) << entry.error().text();
            EXPECT_EQ(*entry, c.entry);
        } else {
            ASSERT_FALSE(entry) << *entry;
            EXPECT_NE(entry.error().text().find(c.because), std::string::npos) << entry.error().text();
        }
    }
}

TEST(Address, OnePrinterUnderTwoSpellings) {
    EXPECT_TRUE(samePrinter("10.0.0.5", "10.0.0.5:9100"));
    EXPECT_TRUE(samePrinter("Printer.Local:9101", "printer.local:9101"));
    EXPECT_FALSE(samePrinter("10.0.0.5", "10.0.0.5:9101"));
    // The second address begins with the first, so comparing prefixes would wrongly match them.
    EXPECT_FALSE(samePrinter("10.0.0.5", "10.0.0.50"));
}

}  // namespace
}  // namespace network
