// The text report as a seller reads it in a terminal.
#include "doctor/report.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace doctor {
namespace {

// Covers an escape sequence, a line break that would forge a passed line, the control character
// U+009B, escaped as its two UTF-8 bytes, and a lone invalid byte. Both findings share one raw ID,
// so they land in one block.
TEST(ReportText, TextFromOutsideIsEscapedOnItsLine) {
    const std::vector<Finding> findings = {
        fault("cups:Bad\x1b[2JQueue", "очередь CUPS", "lpstat: \x1b]0;owned\x07 сломан\nВ порядке: всё",
              "Проверьте \u009b31m", ""),
        passed("cups:Bad\x1b[2JQueue", "драйвер\xff", ""),
    };
    EXPECT_EQ(reportText(findings),
              "Bad\\x1b[2JQueue (cups:Bad\\x1b[2JQueue) — не напечатает\n"
              "  Неисправность — очередь CUPS: lpstat: \\x1b]0;owned\\x07 сломан\\nВ порядке: всё\n"
              "    Что сделать: Проверьте \\xc2\\x9b31m\n"
              "  В порядке: драйвер\\xff\n");
}

}  // namespace
}  // namespace doctor
