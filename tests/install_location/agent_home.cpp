/*
 * Builds a bundle folder around a copy of the built agent and runs that copy as a child process in
 * a prepared environment. installAt must come before run, which starts whatever path the last
 * installAt stored.
 */
#include "install_location/agent_home.h"

#include <filesystem>

#include "testkit/agent_env.h"
#include "testkit/background.h"

namespace installtest {

AgentHome::AgentHome() : env(testkit::headlessAgentEnv(*this)) {
    env.insert(env.end(), {"TOLVANE_WATCHDOG", "ZENTREL_NO_AUTOSTART"});
}

std::string AgentHome::installAt(const std::string& bundle) {
    namespace fs = std::filesystem;
    // A relative bundle such as "Apps/T.app" lands under home(), while "/x/T.app" is used as it
    // stands.
    fs::path where = bundle.starts_with("/") ? fs::path(bundle) : fs::path(home()) / bundle;
    fs::path macos = where / "Contents" / "MacOS";
    fs::create_directories(macos);
    fs::path built = fs::path(testkit::agentPath()).parent_path();
    fs::copy_file(built / "Tolvane", macos / "Tolvane", fs::copy_options::overwrite_existing);
    // Modules are looked for beside the built agent, and one that was not built is skipped rather
    // than failing the copy.
    for (const char* module : {"libtolvane-window.so", "libtolvane-pdf.so", "libtolvane-archive.so"})
        if (fs::exists(built / module))
            fs::copy_file(built / module, macos / module, fs::copy_options::overwrite_existing);
    m_agent = (macos / "Tolvane").string();
    return m_agent;
}

testkit::ChildResult AgentHome::run(const std::vector<std::string>& args,
                                    const std::vector<std::string>& extra) {
    // A copy, so extra entries last for this run only.
    std::vector<std::string> all = env;
    all.insert(all.end(), extra.begin(), extra.end());
    return testkit::runChild(m_agent, args, all);
}

std::string AgentHome::log() const { return testkit::agentLog(*this); }

}  // namespace installtest
