// What the service commands ask of the system: who runs them, the service's
// account, and systemctl / useradd / udevadm through the tool runner.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace service {

// Root, as the effective user ID says; a test may name another ID
// (ZENTREL_TEST_SERVICE_EUID).
bool runsAsRoot();

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};
std::optional<Account> findAccount(const std::string& user);

// Makes the system account (its own group, also in lp where the system has
// that group), or adds an existing one to lp.
base::Error ensureAccount(const std::string& user, const std::string& home);

// Runs a tool with the arguments as given; its failure is the error.
base::Error runSystemTool(const std::string& tool, const std::vector<std::string>& args);
// The tool's standard output with the trailing line end removed, whatever its
// exit status (systemctl is-active answers "inactive" with status 3).
std::string toolAnswer(const std::string& tool, const std::vector<std::string>& args);

// Runs work in a child process that has become the account (its groups
// too); true when work answered true there.
base::Result<bool> asAccount(const Account& account, const std::string& user, bool (*work)(void*), void* arg);

}  // namespace service
