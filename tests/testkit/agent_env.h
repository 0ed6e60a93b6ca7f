// The built agent started as a desktop agent without a screen.
#pragma once

#include <string>
#include <vector>

#include "testkit/sandbox.h"

namespace testkit {

// The environment (as runChild takes it) of an off-screen desktop start in
// the sandbox: its own runtime folder (made here), no display, no direct
// USB, the given server, and no inherited TOLVANE_QUIET, so the window opens.
std::vector<std::string> headlessAgentEnv(const Sandbox& sandbox,
                                          const std::string& server = "http://127.0.0.1:1");

// The agent's log file in the sandbox's data folder, "" when missing.
std::string agentLog(const Sandbox& sandbox);

}  // namespace testkit
