// The doctor command, run as the built program against network printers
// from the configuration: a report a seller reads, faults first, the exit
// status, and the JSON for support.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "doctor/network_printers.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace doctor {
namespace {

// Stores the addresses as the sandbox's configuration and runs the agent with "doctor" in front of
// the arguments. CUPS_SERVER names a socket inside the sandbox, which keeps the host's own print
// queues out of the findings.
testkit::ChildResult doctorRun(const testkit::Sandbox& box, const std::vector<std::string>& network,
                               const std::vector<std::string>& args) {
    base::Json config = {{"network", network}};
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(base::mkdirAll(box.dataDir(), 0700).ok());
    box.write(box.dataDir() + "/config.json", base::writeJson(config));
    std::vector<std::string> all = {"doctor"};
    all.insert(all.end(), args.begin(), args.end());
    return testkit::runChild(testkit::agentPath(), all,
                             {"ZENTREL_USB_DIRECT=0", "CUPS_SERVER=" + box.path("no-cups.sock")});
}

TEST(DoctorCommand, FaultsFirstAndTheExitStatusSaysWhetherAnyIs) {
    testkit::Sandbox box;
    testing::RunningPrinter ready(box, vprinter::Behaviour::Normal);
    ASSERT_TRUE(ready.ok());
    const std::string closed = testing::closedAddress();

    // The printer that works is configured first, yet the report must open with the closed
    // address, so configuration order alone would fail this.
    auto r = doctorRun(box, {ready.address(), closed}, {});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.starts_with("Сетевой принтер " + closed + " (tcp:" + closed +
                                  ") — не напечатает\n"
                                  "  Неисправность — связь с принтером по сети: Принтер " +
                                  closed +
                                  " отклоняет подключение: на этом порту не принимают печать\n"
                                  "    Что сделать: Проверьте адрес и порт принтера (обычно 9100) в его "
                                  "настройках и перезапустите принтер\n"))
        << r.out;
    // The leading newline means this block must start a line of its own and cannot open the
    // output.
    EXPECT_THAT(r.out,
                HasSubstr("\nСетевой принтер " + ready.address() + " (tcp:" + ready.address() +
                          ") — в порядке\n  В порядке: связь с принтером по сети, состояние принтера\n"));
    EXPECT_THAT(r.out,
                HasSubstr("\nАгент Tolvane — есть предупреждения\n  Внимание — привязка к аккаунту: Агент не "
                          "привязан к аккаунту"));

    // A given ID leaves out the agent's own checks, and the closed address is not configured here,
    // so no fault remains and the status is 0.
    auto healthy = doctorRun(box, {ready.address()}, {"tcp:" + ready.address()});
    EXPECT_EQ(healthy.status, 0) << healthy.out;

    auto json = doctorRun(box, {ready.address(), closed}, {"--json"});
    EXPECT_EQ(json.status, 1);
    auto findings = base::parseJson(json.out);
    ASSERT_TRUE(findings.has_value() && findings->is_array()) << json.out;
    int faults = 0;
    for (const auto& f : *findings) {
        // toJson writes all six keys for each finding, with empty strings for the problem and fix
        // of a passed check.
        for (const char* key : {"printer_id", "check", "verdict", "problem", "fix", "evidence"})
            EXPECT_TRUE(f.contains(key)) << key;
        if (f.value("verdict", "") == "fault") {
            ++faults;
            EXPECT_EQ(f.value("printer_id", ""), "tcp:" + closed);
            // On Linux errno 111 is ECONNREFUSED; connectFinding puts the number at the front of
            // its evidence.
            EXPECT_THAT(f.value("evidence", ""), HasSubstr("errno 111")) << f.dump();
        }
    }
    // The checks inside the branch run only when a fault turns up, so the count is what fails a
    // report without one.
    EXPECT_EQ(faults, 1);
}

}  // namespace
}  // namespace doctor
