// examinePrinters with one printer ID: IDs the agent cannot print to, and a
// CUPS scheduler that is not there, which hides every queue from discovery.
#include "doctor/examine.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit/sandbox.h"

namespace doctor {
namespace {

// Each ID ends in one of the last returns of examineOne: "printer" does not split into a scheme
// and a rest, "com" is refused by name, and "CUPS" in capitals does not equal the scheme "cups".
TEST(Examine, IdsTheAgentCannotPrintTo) {
    testkit::Sandbox box;
    ::setenv("CUPS_SERVER", box.path("no-cups.sock").c_str(), 1);
    core::Config cfg;
    struct Case {
        const char* id;
        const char* problem;
    };
    const Case cases[] = {
        {"printer", "непонятный принтер \"printer\""},
        {"com:COM3", "на этой системе такой порт не поддерживается"},
        {"CUPS:Labels", "агент не умеет печатать на \"CUPS\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto found = examinePrinters(cfg, c.id);
        // One finding is enough proof that the agent's own checks stayed out, as they are added
        // only when no ID is given.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].PrinterID, c.id);
        EXPECT_EQ(found[0].verdict, Verdict::Fault);
        EXPECT_EQ(found[0].Problem, c.problem);
    }
    ::unsetenv("CUPS_SERVER");
}

// The scheduler is reported only when no ID is given and no listed printer is a queue, hence the
// call without an ID.
TEST(Examine, AbsentSchedulerIsNamedWhenNoQueueIsSeen) {
    testkit::Sandbox box;
    ::setenv("CUPS_SERVER", box.path("no-cups.sock").c_str(), 1);
    ::setenv("ZENTREL_USB_DIRECT", "0", 1);
    core::Config cfg;
    auto found = examinePrinters(cfg);
    ::unsetenv("CUPS_SERVER");
    ::unsetenv("ZENTREL_USB_DIRECT");
    // Searched by ID and not by position, because the agent's findings and those of any discovered
    // printer share the list.
    auto scheduler =
        std::find_if(found.begin(), found.end(), [](const Finding& f) { return f.PrinterID == "cups"; });
    ASSERT_NE(scheduler, found.end());
    EXPECT_EQ(scheduler->verdict, Verdict::Warning);
    EXPECT_EQ(scheduler->Problem, "Планировщик печати CUPS не запущен");
    EXPECT_EQ(scheduler->Fix, "Запустите его: sudo systemctl enable --now cups");
}

}  // namespace
}  // namespace doctor
