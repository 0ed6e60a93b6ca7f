// The agent's own findings from its configuration and the print history
// written by the journal code.
#include "doctor/agent_check.h"

#include <gtest/gtest.h>

#include "core/journal.h"
#include "testkit/sandbox.h"

namespace doctor {
namespace {

// A failure is stamped five minutes after a success, so the failed attempt, added last below, is
// also the latest by its time.
core::printEntry attempt(const std::string& printer, bool ok, const std::string& error) {
    core::printEntry e;
    e.At = ok ? "2026-12-31T09:00:00+00:00" : "2026-12-31T09:05:00+00:00";
    e.Kind = "job";
    e.Printer = printer;
    e.OK = ok;
    e.Error = error;
    return e;
}

TEST(AgentCheck, PairingAndTheLastPrintOfEachPrinter) {
    testkit::Sandbox box;
    // tcp:a prints and then fails, tcp:b only prints and tcp:c never appears, which covers an
    // entry replaced, kept and absent in lastPrints().
    core::historyAdd(attempt("tcp:a", true, ""));
    core::historyAdd(attempt("tcp:b", true, ""));
    core::historyAdd(attempt("tcp:a", false, "нет связи с принтером a:9100: соединение отклонено"));

    core::Config cfg;
    // Without pairing the warning is returned before the history is read, so the jobs added above
    // do not show in it.
    Finding unpaired = checkAgent(cfg).at(0);
    EXPECT_EQ(unpaired.verdict, Verdict::Warning);
    EXPECT_EQ(unpaired.Problem,
              "Агент не привязан к аккаунту: задания с сервера на этот компьютер не приходят");
    cfg.setAuth("token", "device-7");
    Finding paired = checkAgent(cfg).at(0);
    EXPECT_EQ(paired.verdict, Verdict::Ok);
    // The time is the failed job's, 09:05: a server job counts here even when its print failed.
    EXPECT_EQ(paired.Evidence, "устройство device-7; последнее задание с сервера: 2026-12-31T09:05:00+00:00");

    struct Case {
        const char* printer;
        bool found;
        Verdict verdict;
        std::string problem;
    };
    const Case cases[] = {
        {"tcp:a", true, Verdict::Warning,
         "Последняя печать не удалась: нет связи с принтером a:9100: соединение отклонено"},
        {"tcp:b", true, Verdict::Ok, ""},
        {"tcp:c", false, Verdict::Ok, ""},
    };
    const auto last = lastPrints();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        auto f = last.find(c.printer);
        // An assertion that ends the test, because the lines below dereference f.
        ASSERT_EQ(f != last.end(), c.found);
        if (!c.found) continue;
        EXPECT_EQ(f->second.verdict, c.verdict);
        EXPECT_EQ(f->second.Problem, c.problem);
    }
}

}  // namespace
}  // namespace doctor
