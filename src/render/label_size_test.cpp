/*
 * Tests the reading of typed label sizes, and also the label count and keyword check for raw
 * printer files from raw_labels.h. The size tests cover both what is accepted and how a refusal is
 * reported. All of them are tables of inputs run in a loop, with the input traced on failure.
 */
#include "render/label_size.h"

#include <gtest/gtest.h>

#include "render/raw_labels.h"

namespace render {
namespace {

TEST(ParseSize, TypedSizes) {
    struct Case {
        const char* text;
        bool found;
        double w, h;
    };
    // 10x10 and 120x300 sit exactly on the limits and pass; 9, 121 and 301 fall just outside. The
    // rest of the refusals break the form: a unit after the size, a missing side, a doubled
    // separator.
    const Case cases[] = {
        {"58x40", true, 58, 40},     {"58,5 × 40", true, 58.5, 40},
        {"100Х150", true, 100, 150}, {"  58 X 40\t", true, 58, 40},
        {"58*40", true, 58, 40},     {"58.5х40,25", true, 58.5, 40.25},
        {"10x10", true, 10, 10},     {"120x300", true, 120, 300},
        {"9x40", false, 0, 0},       {"121x40", false, 0, 0},
        {"58x301", false, 0, 0},     {"58 x 40 mm", false, 0, 0},
        {"58", false, 0, 0},         {"58x", false, 0, 0},
        {"58.x40", false, 0, 0},     {"", false, 0, 0},
        {"x40", false, 0, 0},        {"58xx40", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const parsedSize s = parseSize(c.text);
        ASSERT_EQ(s.found, c.found);
        // A refused size must also leave its numbers at 0.
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.gap, c.found ? 2 : 0);
    }
}

TEST(ParseSize, OutOfRangeIsToldApartFromNotASize) {
    struct Case {
        const char* text;
        bool outOfRange;
    };
    // A size in form but past a limit sets the flag, while text that is no size, such as "58 на
    // 40", leaves it clear.
    const Case cases[] = {
        {"5x5", true},    {"9x40", true},      {"121x40", true}, {"58x301", true},
        {"58x40", false}, {"58 на 40", false}, {"58x", false},   {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSize(c.text).outOfRange, c.outOfRange);
    }
}

TEST(RawLabels, Counts) {
    struct Case {
        const char* kind;
        const char* bytes;
        int labels;
    };
    // Commands count in either letter case. PRINT 1,5 is still one label, two PRINT commands are
    // two, and data with no label in it counts as 1.
    const Case cases[] = {
        {"zpl", "^xa^fdA^fs^xz^xa^xz\r\n^XA^XZ", 3},
        {"tspl", "SIZE 58 mm,40 mm\r\nCLS\r\nPRINT 1,5\r\n", 1},
        {"tspl", "cls\r\nprint 1\r\ncls\r\nprint 2\r\n", 2},
        {"tspl", "CLS\r\nPRINT\r\n", 1},
        {"zpl", "nothing here", 1},
        {"tspl", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(rawLabels(c.kind, c.bytes), c.labels);
    }
}

TEST(RawLabels, TsplKeywords) {
    for (const char* word : {"SIZE", "CLS", "GAP", "BLINE", "DIRECTION", "REFERENCE", "SPEED", "DENSITY",
                             "CODEPAGE", "SET", "OFFSET", "SHIFT"})
        EXPECT_TRUE(isTsplKeyword(word)) << word;
    // The match is exact: lower case, a trailing space and the empty word all fail.
    for (const char* word : {"TEXT", "PRINT", "size", "SIZE ", ""}) EXPECT_FALSE(isTsplKeyword(word)) << word;
}

}  // namespace
}  // namespace render
