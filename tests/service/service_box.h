// Test help: the built agent's service commands over a folder of their own in
// place of /etc and /var/lib, with stand-in systemctl, useradd, usermod and
// udevadm on PATH that log their calls, and the account of the test's own
// user as the service's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "printers/stand_in_tools.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

namespace servicetest {

class ServiceBox : public testkit::Sandbox {
public:
    ServiceBox();
    // The system's root for the commands: etc/ and var/lib/ are made under it.
    std::string root() const { return path("sys"); }
    std::string unitFile() const { return root() + "/etc/systemd/system/tolvane.service"; }
    std::string udevRule() const { return root() + "/etc/udev/rules.d/61-tolvane-service.rules"; }
    std::string dataDir() const { return root() + "/var/lib/tolvane"; }
    const std::string& user() const { return m_user; }
    // The built agent's bundle as the seller lays it out for the service, in
    // a folder of its own: opt/tolvane/Tolvane.app in the box.
    std::string agent() const { return path("opt/tolvane/Tolvane.app/Contents/MacOS/Tolvane"); }
    std::string bundleFolder() const { return path("opt/tolvane"); }

    // `Tolvane service ARGS...` of agent() as root, or as another user when asRoot is false.
    testkit::ChildResult service(const std::vector<std::string>& args, bool asRoot = true,
                                 const std::vector<std::string>& extra = {}) const;
    std::string calls() const { return tools.calls(); }
    // Every file under root() with its bytes.
    std::map<std::string, std::string> files() const;

    printers::testing::StandInTools tools;

private:
    std::string m_user;
};

}  // namespace servicetest
