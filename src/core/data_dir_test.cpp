/*
 * Checks the paths and the system name derived from the environment, user-dirs.dirs and the build.
 * The path tests work in a sandbox, and the service cases set their variables through a scope
 * guard that puts the old values back, so no case leaks into the next.
 */
#include "core/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testkit/sandbox.h"

namespace core {
namespace {

TEST(DataDir, DesktopFolderFromUserDirs) {
    testkit::Sandbox sandbox;
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Desktop");
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs",
                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Рабочий стол");
    // This value resolves to the home folder itself, so the default Desktop is expected again.
    sandbox.write(sandbox.configHome() + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(userDesktop(), sandbox.home() + "/Desktop");
}

TEST(DataDir, OsVersionNamesSystemAndArchitecture) {
    std::string v = osVersion();
    EXPECT_TRUE(v.ends_with(" amd64") || v.ends_with(" arm64")) << v;
    // The suffix " amd64" is 6 characters long, so a longer text proves that a name precedes it.
    EXPECT_GT(v.size(), 6u);
}

// Sets or removes (nullptr) a variable for one scope.
class EnvValue {
public:
    EnvValue(const char* name, const char* value) : m_name(name) {
        // Copied to a string because a later setenv or unsetenv may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvValue() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Kept as a pointer, so the name must outlive the guard; the literals used here do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(DataDir, TheServiceKeepsItsFilesWhereSystemdSays) {
    struct Case {
        const char* name;
        const char* service;
        const char* state;
        const char* testRoot;
        std::string dir;  // "" for the desktop's folder
    };
    testkit::Sandbox sandbox;
    const Case cases[] = {
        {"desktop", nullptr, "/var/lib/tolvane", nullptr, ""},
        {"desktop, switch not 1", "0", "/var/lib/tolvane", nullptr, ""},
        {"from the unit", "1", "/var/lib/tolvane", nullptr, "/var/lib/tolvane"},
        {"first of several", "1", "/var/lib/tolvane:/var/lib/other", nullptr, "/var/lib/tolvane"},
        {"relative ignored", "1", "var/lib/tolvane", nullptr, "/var/lib/tolvane"},
        {"no STATE_DIRECTORY", "1", nullptr, nullptr, "/var/lib/tolvane"},
        {"under a test's root", "1", nullptr, "/tmp/box", "/tmp/box/var/lib/tolvane"},
        {"relative test root ignored", "1", nullptr, "box", "/var/lib/tolvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case and undone at the end of the loop body; nullptr keeps a
        // variable unset even if the test runner has it.
        EnvValue service("ZENTREL_SERVICE", c.service), state("STATE_DIRECTORY", c.state),
            root("ZENTREL_TEST_SERVICE_ROOT", c.testRoot);
        EXPECT_EQ(appDir(), c.dir.empty() ? sandbox.dataDir() : c.dir);
        EXPECT_EQ(configPath(), (c.dir.empty() ? sandbox.dataDir() : c.dir) + "/config.json");
    }
}

}  // namespace
}  // namespace core
