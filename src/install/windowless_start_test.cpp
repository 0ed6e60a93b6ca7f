// A desktop start whose window module cannot load, on the built agent in a
// temporary home: it says so once and runs on without a window.
#include <gtest/gtest.h>

#include <filesystem>

#include "install_location/agent_home.h"
#include "testkit/background.h"

namespace {

using installtest::AgentHome;
using testkit::slurp;
namespace fs = std::filesystem;

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(WindowlessStart, AModuleThatDoesNotLoadCostsOnlyTheWindow) {
    struct Case {
        const char* name;
        const char* module;  // what stands where the module was
    };
    const Case cases[] = {
        {"broken copy", "not a library"},
        {"missing", nullptr},
    };
    const std::string said = "окно помощника не загрузилось (";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentHome home;
        std::string agent = home.installAt("Applications/Tolvane.app");
        fs::path module = fs::path(agent).parent_path() / "libtolvane-window.so";
        ASSERT_TRUE(fs::exists(module));
        fs::remove(module);
        if (c.module) home.write(module.string(), c.module);
        testkit::Background run(agent, {}, home.env, home.path("agent.out"));
        EXPECT_TRUE(testkit::waitUntil([&] { return home.logHas("не привязан:"); }))
            << slurp(home.path("agent.out"));
        EXPECT_TRUE(run.running());
        run.stop();
        EXPECT_EQ(countOf(home.log(), said), 1u) << home.log();
        EXPECT_EQ(countOf(slurp(home.path("agent.out")), said), 1u) << slurp(home.path("agent.out"));
        EXPECT_TRUE(home.logHas("работаю без окна, печать идёт как обычно")) << home.log();
    }
}

}  // namespace
