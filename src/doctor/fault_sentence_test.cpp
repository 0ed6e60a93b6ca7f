// The doctor's line for a print that just failed: one printer examined on
// its own, and its first fault made one sentence of what is wrong and what to do.
#include <gtest/gtest.h>

#include "doctor/examine.h"
#include "testkit/sandbox.h"

namespace doctor {
namespace {

// Covers the path through faultSentence: passed checks and warnings are skipped, the first fault's
// texts become clauses, the problem gets a capital, the fix loses its own, and one full stop
// closes the line.
TEST(FaultSentence, FirstFaultIsProblemThenFix) {
    struct Case {
        const char* name;
        std::vector<Finding> findings;
        const char* want;
    };
    // In the case of several fixes, oneClause drops the last full stop, cuts at ". " and lowers
    // the second piece, and faultSentence then lowers the first. "CUPS" and "Tolvane" stay as they
    // are because smallFirst leaves letters below U+0400 alone.
    const Case cases[] = {
        {"nothing found", {}, ""},
        {"only passed and warnings",
         {passed("p", "a", "e"), warning("p", "b", "Драйвер не raw", "Сделайте raw-очередь", "e")},
         ""},
        {"the fault after a warning",
         {warning("p", "a", "Мелочь", "Ничего", ""),
          fault("p", "b", "Очередь «L» остановлена", "Включите очередь командой cupsenable L", "")},
         "Очередь «L» остановлена — включите очередь командой cupsenable L."},
        {"a fix in capitals keeps them",
         {fault("p", "b", "Планировщик не запущен", "CUPS запустите", "")},
         "Планировщик не запущен — CUPS запустите."},
        {"a fix opening with a name keeps it",
         {fault("p", "b", "Агент устарел", "Tolvane обновите", "")},
         "Агент устарел — Tolvane обновите."},
        {"several fixes become clauses",
         {fault("p", "b", "нет бумаги, открыта головка", "Вставьте рулон. Закройте головку.", "")},
         "Нет бумаги, открыта головка — вставьте рулон; закройте головку."},
        {"a fault without a fix", {fault("p", "b", "Что-то сломано.", "", "")}, "Что-то сломано."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultSentence(c.findings), c.want);
    }
}

// Takes a real check through to the sentence: nothing exists at the path, so stat fails with
// ENOENT and checkDevice answers with its single fault.
TEST(FaultSentence, MissingDeviceFileIsExaminedAlone) {
    testkit::Sandbox box;
    const std::string path = box.path("lp9");
    const auto found = examinePrinter("dev:" + path);
    // Fatal, because the lines below index the first element.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].PrinterID, "dev:" + path);
    EXPECT_EQ(faultSentence(found),
              "Файла устройства " + path +
                  " нет: принтер отключён или выключен — подключите принтер кабелем USB "
                  "и включите его, затем обновите список принтеров.");
}

}  // namespace
}  // namespace doctor
