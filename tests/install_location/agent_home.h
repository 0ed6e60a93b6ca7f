// A temporary home with the built agent copied into a bundle of its own,
// and the environment of an off-screen desktop start there.
#pragma once

#include <string>
#include <vector>

#include "testkit/child.h"
#include "testkit/sandbox.h"
#include "testkit/text.h"

namespace installtest {

class AgentHome : public testkit::Sandbox {
public:
    AgentHome();
    // Copies the agent (and its window module) to <bundle>/Contents/MacOS/Tolvane,
    // under the home when bundle is relative; answers the executable's path.
    std::string installAt(const std::string& bundle);
    std::string installed() const { return m_agent; }
    testkit::ChildResult run(const std::vector<std::string>& args,
                             const std::vector<std::string>& extra = {});

    std::string autostartEntry() const { return configHome() + "/autostart/tolvane.desktop"; }
    std::string legacyEntry() const { return configHome() + "/autostart/ru.tolvane.zentrel.desktop"; }
    std::string log() const;
    bool logHas(const std::string& text) const { return testkit::has(log(), text); }

    // A desktop start that may touch the login item (ZENTREL_NO_AUTOSTART removed).
    std::vector<std::string> env;

private:
    std::string m_agent;
};

}  // namespace installtest
