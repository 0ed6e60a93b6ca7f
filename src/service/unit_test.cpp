// The unit and the udev rule as written, and systemd's own reading of the unit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "service/unit.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace {

// Lies in the source tree, so an update run changes the file there.
const std::string kGolden = std::string(TOLVANE_SOURCE_DIR) + "/tests/fixtures/service/tolvane.service";

TEST(Unit, MatchesTheGolden) {
    auto unit = service::unitText("/opt/tolvane/Tolvane.app/Contents/MacOS/Tolvane", "tolvane");
    ASSERT_TRUE(unit) << unit.error().text();
    // TOLVANE_UPDATE_GOLDEN=1 writes the golden anew, to be reviewed in the diff.
    if (const char* update = std::getenv("TOLVANE_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        // An error that is set converts to true, so a failed write stops the test here. The
        // comparison below runs after an update too.
        ASSERT_FALSE(base::writeFileAtomic(kGolden, *unit, 0644));
    }
    EXPECT_EQ(*unit, testkit::slurp(kGolden));
}

TEST(Unit, RefusesAPathItCannotName) {
    struct Case {
        const char* name;
        const char* exe;
        const char* said;
    };
    // unitText checks the characters first, then the home folders, then the bundle, and each case
    // expects the first refusal it meets: "/opt/%h/Tolvane" is in no bundle either, but is refused
    // for its "%". The line feed would otherwise begin a directive of its own in the unit.
    const Case cases[] = {
        {"relative", "Tolvane.app/Contents/MacOS/Tolvane", "не годится для службы"},
        {"blank", "/opt/Tol vane.app/Contents/MacOS/Tolvane", "не годится для службы"},
        {"specifier", "/opt/%h/Tolvane", "не годится для службы"},
        {"line feed", "/opt/a\nExecStartPre=/bin/sh", "не годится для службы"},
        {"quote", "/opt/\"x\"/Tolvane", "не годится для службы"},
        {"home", "/home/seller/Applications/Tolvane.app/Contents/MacOS/Tolvane", "не видит домашние папки"},
        {"root's home", "/root/Tolvane.app/Contents/MacOS/Tolvane", "не видит домашние папки"},
        {"no bundle", "/opt/tolvane/Tolvane", "лежит не в Tolvane.app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = service::unitText(c.exe, "tolvane");
        // Must stop the test: error() may be read only when there is no value.
        ASSERT_FALSE(unit);
        EXPECT_THAT(unit.error().text(), HasSubstr(c.said));
    }
}

TEST(Unit, SystemdAcceptsIt) {
    const char* tool = "/usr/bin/systemd-analyze";
    if (::access(tool, X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed: the unit is not verified";
    testkit::Sandbox box;
    // The built agent's own path, since verify also looks for the program ExecStart names. A build
    // folder under /home or with a blank in its path is refused by unitText and fails the next
    // line.
    auto unit = service::unitText(testkit::agentPath(), "tolvane");
    ASSERT_TRUE(unit) << unit.error().text();
    const std::string path = box.path("tolvane.service");
    box.write(path, *unit);
    auto r = testkit::runChild(tool, {"verify", path});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Anything systemd finds odd in our unit, it names the file.
    EXPECT_THAT(r.out + r.err, ::testing::Not(HasSubstr("tolvane.service:"))) << r.out << r.err;
}

TEST(UdevRule, GivesThePrinterInterfacesToTheGroupLp) {
    const std::string rule = service::udevRuleText();
    EXPECT_THAT(rule, HasSubstr("ENV{ID_USB_INTERFACES}==\"*:07????:*\", GROUP=\"lp\", MODE=\"0660\"\n"));
    // The maker's ID is padded to four digits: 0xa5f must appear as "0a5f", the way udev compares
    // it.
    EXPECT_THAT(rule,
                HasSubstr("ATTR{idVendor}==\"0a5f\", ENV{ID_USB_INTERFACES}==\"*:ff????:*\", GROUP=\"lp\""));
    // The same makers as the desktop rule of the kit.
    const std::string desktop =
        testkit::slurp(std::string(TOLVANE_SOURCE_DIR) + "/packaging/udev/60-tolvane-usb-printers.rules");
    size_t lines = 0;
    for (size_t at = desktop.find("ATTR{idVendor}"); at != std::string::npos;
         at = desktop.find("ATTR{idVendor}", at + 1)) {
        // The sample only gives the length, 22 characters, as each ID has four digits; the text
        // cut out carries the maker found at this place.
        std::string vendor = desktop.substr(at, std::string("ATTR{idVendor}==\"0416\"").size());
        EXPECT_THAT(rule, HasSubstr(vendor));
        ++lines;
    }
    // Without the count, an unreadable or empty desktop rule would pass with no maker compared. A
    // maker added to that rule changes this number too.
    EXPECT_EQ(lines, 15u);
}

}  // namespace
