#include "base/format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace base {
namespace {

// Expected texts are what Go's fmt prints for the same verb and value.
TEST(Format, MatchesGoFmt) {
    struct Case {
        std::string got, want;
    };
    const Error none;
    const Error boom("сломалось");
    const Case cases[] = {
        {format("%s", "abc"), "abc"},
        {format("%s|%v", std::string("x"), "y"), "x|y"},
        {format("%d %d", 42, -7), "42 -7"},
        {format("%v", 18446744073709551615ull), "18446744073709551615"},
        {format("%v|%v", none, boom), "<nil>|сломалось"},
        {format("%s", boom), "сломалось"},
        {format("%q", "a\"b\\\n"), "\"a\\\"b\\\\\\n\""},
        {format("%q", "принтер №1"), "\"принтер №1\""},
        {format("%q", std::string("\x01\x7f\t\a", 4)), "\"\\x01\\x7f\\t\\a\""},
        {format("%q", "\xff"), "\"\\xff\""},
        {format("%q", "a\u00a0b\u200bc"), "\"a\\u00a0b\\u200bc\""},
        {format("%q", "-h"), "\"-h\""},
        {format("%q", ""), "\"\""},
        {format("%q", "😀"), "\"😀\""},
        {format("%.3s", "привет"), "при"},
        {format("%.10s", "ok"), "ok"},
        {format("%-6s|", "ab"), "ab    |"},
        {format("%6s|", "ёж"), "    ёж|"},
        {format("%-8s|%5d|%-5d|%05d", "usb", 42, 42, -42), "usb     |   42|42   |-0042"},
        {format("%04X %08x %x %X", 0x1fc9, 0x08400000u, 255, 255), "1FC9 08400000 ff FF"},
        {format("%x", "hi"), "6869"},
        {format("%v %t", true, false), "true false"},
        {format("%c", 0x416), "Ж"},
        {format("%%d%%"), "%d%"},
        {format("%.6g", 58.0), "58"},
        {format("%.6g", 58.5), "58.5"},
        {format("%.6g", 1234567.0), "1.23457e+06"},
        {format("%.6g", 0.0001234567), "0.000123457"},
        {format("%.6g", 0.00001234), "1.234e-05"},
        {format("%.6g", 100.0), "100"},
        {format("%.6g", 0.0), "0"},
        {format("%.3g", 2.0 / 3), "0.667"},
        {format("%g", 1e6), "1e+06"},
        {format("%g", 100000.0), "100000"},
        {format("%g", 123456789.0), "1.23456789e+08"},
        {format("%g", 0.1), "0.1"},
        {format("%g", 1.0 / 3), "0.3333333333333333"},
        {format("%g", 1e-5), "1e-05"},
        {format("%g", 0.0001), "0.0001"},
        {format("%g", -2.5), "-2.5"},
        {format("%v", 58.0), "58"},
        {format("%v %v", INFINITY, -INFINITY), "+Inf -Inf"},
        {format("%v", NAN), "NaN"},
        {format("%.0f %.0f %.0f", 57.9, 2.5, 3.5), "58 2 4"},
        {format("%.2f", 1.005), "1.00"},
        {format("%f", 1.5), "1.500000"},
        {format("%e", 1234.5678), "1.234568e+03"},
        {format("%.1f×%.1f", 58.0, 40.25), "58.0×40.2"},
        {format("%d", "abc"), "%!d(string=abc)"},
        {format("%s", 5), "%!s(int=5)"},
        {format("%d %d", 1), "1 %!d(MISSING)"},
        {format("%d", 1, "x"), "1%!(EXTRA string=x)"},
        {format("%s", none), "%!s(<nil>)"},
        {format("trailing %"), "trailing %!(NOVERB)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, PrecisionCountsCharactersNotBytes) {
    std::string body(300, 'x');
    EXPECT_EQ(format("%.200s", body).size(), 200u);
    std::string russian;
    for (int i = 0; i < 250; ++i) russian += "ж";
    EXPECT_EQ(format("%.200s", russian), russian.substr(0, 400));
}

TEST(Errorf, WrapKeepsTheCauseRecognisable) {
    static const Error kNotNewer("не новее");
    Error wrapped = errorf("обновление: %w", kNotNewer);
    EXPECT_EQ(wrapped.text(), "обновление: не новее");
    EXPECT_TRUE(wrapped.is(kNotNewer));
    EXPECT_TRUE(errorf("ещё слой: %w", wrapped).is(kNotNewer));

    Error plain = errorf("обновление: %v", kNotNewer);
    EXPECT_EQ(plain.text(), "обновление: не новее");
    EXPECT_FALSE(plain.is(kNotNewer));
    EXPECT_FALSE(Error("не новее").is(kNotNewer));  // same text, other identity
    EXPECT_TRUE(Error().is(Error()));
}

}  // namespace
}  // namespace base
