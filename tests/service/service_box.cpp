/*
 * Lays out a copy of the built agent in the sandbox and runs its service commands against a
 * private system root. The constructor prepares the root, user name and bundle that service()
 * passes on or starts, and files() then shows what a command left behind.
 */
#include "service/service_box.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace servicetest {

ServiceBox::ServiceBox() : tools(*this, {"systemctl", "useradd", "usermod", "udevadm"}) {
    ::mkdir(root().c_str(), 0755);
    const passwd* pw = ::getpwuid(::getuid());
    m_user = pw ? pw->pw_name : "root";
    // Linked, not copied: the built bundle is large and on the same disk.
    namespace fs = std::filesystem;
    // Three steps up from Contents/MacOS/Tolvane lead to the Tolvane.app folder.
    const fs::path built = fs::path(testkit::agentPath()).parent_path().parent_path().parent_path();
    const fs::path laid = fs::path(agent()).parent_path().parent_path().parent_path();
    fs::create_directories(laid);
    // Hard links share their content with the build, so a test must not write into these files in
    // place.
    fs::copy(built, laid, fs::copy_options::recursive | fs::copy_options::create_hard_links);
}

testkit::ChildResult ServiceBox::service(const std::vector<std::string>& args, bool asRoot,
                                         const std::vector<std::string>& extra) const {
    std::vector<std::string> all{"service"};
    all.insert(all.end(), args.begin(), args.end());
    // The two bare names are removed, so a value inherited from the test's own environment cannot
    // reach the agent.
    std::vector<std::string> env{"ZENTREL_TEST_SERVICE_ROOT=" + root(), "ZENTREL_TEST_SERVICE_USER=" + m_user,
                                 std::string("ZENTREL_TEST_SERVICE_EUID=") + (asRoot ? "0" : "1000"),
                                 "ZENTREL_SERVICE", "STATE_DIRECTORY"};
    env.insert(env.end(), extra.begin(), extra.end());
    return testkit::runChild(agent(), all, env);
}

std::map<std::string, std::string> ServiceBox::files() const {
    std::map<std::string, std::string> out;
    // Folders are listed too, so an empty one that was left or removed still shows in a
    // comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root()))
        out[entry.path().string()] =
            entry.is_regular_file() ? testkit::slurp(entry.path().string()) : "<folder>";
    return out;
}

}  // namespace servicetest
