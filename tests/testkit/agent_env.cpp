/*
 * Builds the environment for an agent started without a screen, and reads the log it leaves in the
 * same sandbox.
 */
#include "testkit/agent_env.h"

#include <sys/stat.h>

namespace testkit {

std::vector<std::string> headlessAgentEnv(const Sandbox& sandbox, const std::string& server) {
    ::mkdir(sandbox.path("run").c_str(), 0700);
    // Bare names are removed, so the tester's own display is not inherited.
    return {"XDG_RUNTIME_DIR=" + sandbox.path("run"),
            "DISPLAY",
            "WAYLAND_DISPLAY",
            "QT_QPA_PLATFORM=offscreen",
            "ZENTREL_TEST_OFFSCREEN=1",
            "ZENTREL_USB_DIRECT=0",
            "ZENTREL_SERVER=" + server,
            "TOLVANE_QUIET"};
}

std::string agentLog(const Sandbox& sandbox) { return slurp(sandbox.dataDir() + "/agent.log"); }

}  // namespace testkit
