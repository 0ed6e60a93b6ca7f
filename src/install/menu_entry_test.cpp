// The menu entry and "Open with" for an installed bundle.
#include "install/menu_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/desktop_entry.h"
#include "install/places.h"
#include "install_location/agent_home.h"
#include "testkit/background.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace install {
namespace {

namespace fs = std::filesystem;
using testkit::slurp;

TEST(MenuEntry, WrittenWhenMissingOrPointingElsewhere) {
    testkit::Sandbox sandbox;
    // The folder has spaces and a percent sign to try the quoting. It need not exist, since the
    // entry is built from the path's text.
    const std::string exe = sandbox.home() + "/Applications/a b %c/Tolvane.app/Contents/MacOS/Tolvane";
    const Bundle self = bundleOf(exe);
    struct Case {
        const char* name;
        const char* before;  // nullptr: no entry
        bool rewritten;
    };
    // Name and Exec differ from what the program would write, while TryExec is right. Any rewrite
    // would therefore show in the comparison.
    const std::string ours = "[Desktop Entry]\nType=Application\nName=Mine\nTryExec=" + exe + "\nExec=x\n";
    const Case cases[] = {
        {"missing", nullptr, true},
        {"another program", "[Desktop Entry]\nType=Application\nName=Tolvane\nTryExec=/opt/Tolvane\nExec=x\n",
         true},
        {"this program", ours.c_str(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one sandbox, so the entry of the previous round has to go first.
        fs::remove(menuEntry());
        if (c.before) sandbox.write(menuEntry(), c.before);
        ensureMenuEntry(self, exe);
        std::string entry = slurp(menuEntry());
        // In Exec the folder "%c" must appear as "%%c", because a single percent sign starts a
        // field code. The entries prepared above have "Exec=x", so this text is found only after a
        // rewrite.
        EXPECT_EQ(testkit::has(entry,
                               "Exec=env ZENTREL_OPEN_WITH=1 \"" + sandbox.home() + "/Applications/a b %%c/"),
                  c.rewritten)
            << entry;
        if (!c.rewritten) {
            EXPECT_EQ(entry, c.before);
        }
    }
    // The last case left its own entry, which names this program and would be kept. Without it a
    // full entry is written for the checks that follow.
    fs::remove(menuEntry());
    ensureMenuEntry(self, exe);
    auto valid = testkit::runChild("/usr/bin/desktop-file-validate", {menuEntry()});
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_THAT(slurp(menuEntry()), HasSubstr("\nMimeType=application/pdf;image/png;image/jpeg;\n"));
    EXPECT_THAT(slurp(menuEntry()), HasSubstr(" %F\n"));
    // The menu names what it does and finds it by the seller's words; one main category.
    auto keys = base::entryKeys(slurp(menuEntry()), "Desktop Entry");
    EXPECT_EQ(keys["GenericName"], "Печать этикеток");
    EXPECT_THAT(keys["Comment"], HasSubstr("этикетки"));
    EXPECT_THAT(keys["Keywords"], HasSubstr("термопринтер;"));
    EXPECT_EQ(keys["Categories"], "Office;");
    // The packaged entry says the same.
    auto packaged = base::entryKeys(slurp(TOLVANE_SOURCE_DIR "/packaging/tolvane.desktop"), "Desktop Entry");
    // These keys are written out both in the code and in the packaging file, so a change to one
    // alone fails here. Exec and TryExec are left out, as they depend on where the program lies.
    for (const char* key : {"Name", "GenericName", "Comment", "Keywords", "Categories", "MimeType"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(packaged[key], keys[key]);
    }
    EXPECT_EQ(slurp(menuIcon()), kIconSvg);
    EXPECT_EQ(slurp(menuIcon()), slurp(TOLVANE_SOURCE_DIR "/packaging/tolvane.svg"));
}

TEST(MenuEntry, OnlyFromAnInstalledBundle) {
    testkit::Sandbox sandbox;
    // Each path fails a different condition: the first is a bundle on removable media, the second
    // is in the home folder but in no bundle.
    for (const char* exe : {"/run/media/u/USB/Tolvane.app/Contents/MacOS/Tolvane", "/home/u/bin/Tolvane"}) {
        SCOPED_TRACE(exe);
        ensureMenuEntry(bundleOf(exe), exe);
        EXPECT_FALSE(fs::exists(menuEntry()));
        // The place is checked before either file is written, so a refused start must not leave
        // the icon behind.
        EXPECT_FALSE(fs::exists(menuIcon()));
    }
}

TEST(MenuEntry, TheDesktopStartAddsItAndUninstallTakesItAway) {
    installtest::AgentHome home;
    home.installAt("Applications/Tolvane.app");
    {
        // Started with no umask at all, as some sessions do.
        const mode_t umask = ::umask(0);
        testkit::Background run(home.installed(), {}, home.env, home.path("agent.out"));
        ::umask(umask);
        // The checks after this block do not poll, so they count on the entry, the icon and the
        // cache being there once this line is logged.
        ASSERT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
            << slurp(home.path("agent.out"));
    }
    // menuEntry() runs in the test's own process here, so it must resolve to the same data folder
    // the agent used.
    EXPECT_THAT(slurp(menuEntry()), HasSubstr("TryExec=" + home.installed() + "\n"));
    // update-desktop-database has read the folder.
    const std::string cache = home.dataHome() + "/applications/mimeinfo.cache";
    EXPECT_THAT(slurp(cache), HasSubstr("application/pdf=tolvane.desktop;"));
    // The agent inherited a umask of 0, which takes no bits away. A file created with a plain 0666
    // would stay writable for everyone and fail these three checks.
    EXPECT_EQ(testkit::modeOf(cache), 0644);
    EXPECT_EQ(testkit::modeOf(menuEntry()), 0644);
    EXPECT_EQ(testkit::modeOf(menuIcon()), 0644);
    auto r = home.run({"uninstall"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(menuEntry()));
    EXPECT_FALSE(fs::exists(menuIcon()));
}

}  // namespace
}  // namespace install
