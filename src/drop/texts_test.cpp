/*
 * Compares the Russian texts shown to the user with literal wording: first the sentence, count and
 * size helpers alone, then dropSummary and dropProgress. The builders ok, bad and printedFiles
 * make the dropResult values that the summary rows combine. The table tests name the current row
 * through SCOPED_TRACE, so a failure points at its case. Strings are compared whole, so a change
 * of wording, quotes or spacing has to be made here too.
 */
#include "drop/texts.h"

#include <gtest/gtest.h>

#include "drop/summary.h"

namespace drop {
namespace {

// Text of spaces alone must come out empty and not as a lone full stop. The last row starts with
// byte 0xFF, which is never valid UTF-8: it has to pass through unchanged and still get its stop.
TEST(Sentence, UpperCasesTheFirstLetterAndEndsWithAStop) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"", ""},
        {"  \n ", ""},
        {"dial tcp 127.0.0.1:9: connection refused", "Dial tcp 127.0.0.1:9: connection refused."},
        {"  принтер не отвечает  ", "Принтер не отвечает."},
        {"ёлка", "Ёлка."},
        {"Готово!", "Готово!"},
        {"а что?", "А что?"},
        {"уже.", "Уже."},
        {"5 мм", "5 мм."},
        {"\xff broken", "\xff broken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sentence(c.in), c.want);
    }
}

// The rows sit where the form turns. 11, 12 and 14 take the many form despite ending in 1, 2 and
// 4; 111 shows that the last two digits decide, and 101 returns to the one form.
TEST(LabelsText, FollowsTheRussianNumberRule) {
    const struct {
        long long n;
        const char* want;
    } cases[] = {
        {0, "0 этикеток"},       {1, "1 этикетка"},   {2, "2 этикетки"},     {4, "4 этикетки"},
        {5, "5 этикеток"},       {11, "11 этикеток"}, {12, "12 этикеток"},   {14, "14 этикеток"},
        {21, "21 этикетка"},     {22, "22 этикетки"}, {111, "111 этикеток"}, {101, "101 этикетка"},
        {1000, "1000 этикеток"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(labelsText(c.n), c.want);
    }
}

// Digits are counted on both sides of the point: 100.123456 keeps three before it and three after.
TEST(SizeText, WritesAtMostSixDigits) {
    EXPECT_EQ(sizeText(58, 40), "58×40");
    EXPECT_EQ(sizeText(58.5, 0), "58.5×0");
    EXPECT_EQ(sizeText(100.123456, 150), "100.123×150");
}

// The fields are filled by position, so a new order of fields in dropResult must be followed here
// and in bad().
dropResult ok(const char* name, long long labels, const char* warn = "") {
    return {name, labels, warn, {}, {}};
}
// The reason goes in raw: "файл пустой" has neither capital nor stop, and the summary has to
// supply both.
dropResult bad(const char* name, const char* why) { return {name, 0, "", base::Error(why), {}}; }

// One label per file keeps both counts equal, so 21 files check the one form of "файл" and of
// "этикетка" together.
std::vector<dropResult> printedFiles(int n) {
    std::vector<dropResult> out;
    for (int i = 0; i < n; ++i) out.push_back(ok("x.pdf", 1));
    return out;
}

// A single printed file is named, several are counted and their labels added: 2 + 3 gives 5. After
// failures only the first is named with its reason and the others are counted, so three failures
// end in "И ещё 2 файла". A warning leaves allPrinted true.
TEST(DropSummary, SaysInOneSentenceWhatHappened) {
    const auto notALabel =
        "Tolvane печатает PDF, PNG, JPG и файлы для принтера ZPL или TSPL, а этот файл не из них.";
    const struct {
        const char* name;
        std::vector<dropResult> results;
        const char* want;
        bool all;
    } cases[] = {
        {"one file", {ok("box.pdf", 3)}, "Напечатал «box.pdf»: 3 этикетки.", true},
        {"two files", {ok("a.pdf", 2), ok("b.png", 3)}, "Напечатал 2 файла: 5 этикеток.", true},
        {"21 files", printedFiles(21), "Напечатал 21 файл: 21 этикетка.", true},
        {"12 files", printedFiles(12), "Напечатал 12 файлов: 12 этикеток.", true},
        {"one failed", {bad("a.txt", "файл пустой")}, "«a.txt» не напечатался. Файл пустой.", false},
        {"three of four failed",
         {bad("a.txt", notALabel), ok("b.pdf", 1), bad("c.txt", "x"), bad("d.txt", "y")},
         "Напечатал 1 из 4. «a.txt» не напечатался. Tolvane печатает PDF, PNG, JPG и файлы для принтера ZPL "
         "или "
         "TSPL, а этот файл не из них. И ещё 2 файла не напечатались.",
         false},
        {"two of five failed",
         {ok("a.pdf", 1), bad("b", "нет"), ok("c.pdf", 1), bad("d", "нет"), ok("e.pdf", 1)},
         "Напечатал 3 из 5. «b» не напечатался. Нет. И ещё 1 файл не напечатался.",
         false},
        {"a warning",
         {ok("big.png", 1, "Картинка больше этикетки 58×40 мм, край не поместился."), ok("a.pdf", 1)},
         "Напечатал 2 файла: 2 этикетки. Картинка больше этикетки 58×40 мм, край не поместился.",
         true},
        {"a folder beside a file",
         {bad("folder", "Это папка. Перетащите сами файлы этикеток."), ok("a.pdf", 1)},
         "Напечатал 1 из 2. «folder» не напечатался. Это папка. Перетащите сами файлы этикеток.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto summary = dropSummary(c.results);
        EXPECT_EQ(summary.text, c.want);
        EXPECT_EQ(summary.allPrinted, c.all);
    }
}

// The index counts from 0 and the shown place from 1; a lone file gets no place.
TEST(DropProgress, NamesTheFileAndItsPlace) {
    EXPECT_EQ(dropProgress(0, 1, "a.pdf"), "Печатаю «a.pdf»…");
    EXPECT_EQ(dropProgress(1, 3, "b.png"), "Печатаю «b.png», файл 2 из 3…");
}

}  // namespace
}  // namespace drop
