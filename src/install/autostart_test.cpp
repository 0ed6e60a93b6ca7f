// The start-up check of the login item, on the recording fake.
#include "install/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "native/fake/fake_bridge.h"
#include "testkit/sandbox.h"

namespace install {
namespace {

// The action argument of each recorded call, in order and as text: {"0", "1"} is a reading
// followed by a registration.
std::vector<std::string> actions() {
    std::vector<std::string> out;
    for (const auto& call : fake::callsNamed("zt_autostart")) out.push_back(call.args.at(0));
    return out;
}

TEST(EnsureAutostart, RegistersOnlyWhatIsMissing) {
    testkit::Sandbox sandbox;
    ::unsetenv("ZENTREL_NO_AUTOSTART");
    // In a bundle and under the home Applications folder, so both location checks let it through.
    const Bundle installed{sandbox.home() + "/Applications/Tolvane.app", true};
    struct Case {
        const char* name;
        Bundle self;
        int status;  // what the system reports before registering
        const char* noAutostart;
        std::vector<std::string> actions;
        std::string note;
    };
    // "left alone" reports status 2 and still expects no call and no note: the variable is checked
    // before the system is asked. "yes" is not "1", so that row registers as usual. The last two
    // rows stop at the location check, also without a call.
    const Case cases[] = {
        {"missing", installed, 0, nullptr, {"0", "1"}, ""},
        {"program gone", installed, 3, nullptr, {"0", "1"}, ""},
        {"on", installed, 1, nullptr, {"0"}, ""},
        {"switched off", installed, 2, nullptr, {"0"}, kSwitchedOffNote},
        {"left alone", installed, 2, "1", {}, ""},
        {"not quite left alone", installed, 0, "yes", {"0", "1"}, ""},
        {"removable disk", {"/run/media/u/USB/Tolvane.app", true}, 0, nullptr, {}, ""},
        {"plain copy", {sandbox.home() + "/bin/Tolvane", false}, 0, nullptr, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the calls of the row before, so that actions() sees only this one's.
        fake::reset();
        // Registering answers 1 whatever the first reading was, so a repaired item ends as on and
        // leaves the note empty.
        fake::setAutostart(
            [status = c.status](int32_t action, std::string&) { return action == 1 ? 1 : status; });
        if (c.noAutostart) ::setenv("ZENTREL_NO_AUTOSTART", c.noAutostart, 1);
        std::string note;
        ensureAutostart(c.self, [&](const std::string& n) { note = n; });
        ::unsetenv("ZENTREL_NO_AUTOSTART");
        EXPECT_EQ(actions(), c.actions);
        EXPECT_EQ(note, c.note);
    }
}

// The note needs both conditions, a bundle and a place outside the Applications folders; the
// second and third checks each drop one of them.
TEST(EnsureAutostart, ARemovableDiskGetsTheMoveNote) {
    EXPECT_EQ(
        locationNote({"/run/media/u/USB/Tolvane.app", true}),
        "Перетащите Tolvane в «~/Applications» и откройте оттуда: отсюда он не сможет запускаться сам и "
        "обновляться.");
    EXPECT_EQ(locationNote({"/home/u/Applications/Tolvane.app", true}), "");
    EXPECT_EQ(locationNote({"/media/u/USB/Tolvane", false}), "") << "a plain copy is no bundle to move";
}

// The text the fake writes has to come through the native buffer into the error, both from
// autostart() and from installAutostart().
TEST(Autostart, AFailureCarriesTheSystemText) {
    fake::reset();
    fake::setAutostart([](int32_t, std::string& error) {
        error = "нет места";
        return -1;
    });
    AutostartResult r = autostart(1);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.error.text(), "нет места");
    EXPECT_EQ(installAutostart().error().text(), "нет места");
    // Status 2 comes without an error text, so installAutostart has to supply its own sentence.
    fake::setAutostart([](int32_t, std::string&) { return 2; });
    EXPECT_EQ(installAutostart().error().text(), "выключен в настройках автозапуска рабочего стола");
    EXPECT_EQ(statusText(7), "");
}

}  // namespace
}  // namespace install
