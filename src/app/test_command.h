// The `test` command: one test label on a printer from the command line,
// with the size and rotation the printer is set up for.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/config.h"

namespace app {

struct testSizeChoice {
    core::LabelSize size;
    std::string source;  // where the size came from, for the user
};

// The printer's rotation: the server's when paired and reachable, else the
// copy in "flip.json".
bool printerFlip(const core::Config& cfg, const std::string& id);
// The size from sizeText, else from the server's or the last saved settings,
// else asked for on out and read as one line from in.
base::Result<testSizeChoice> testSize(const core::Config& cfg, const std::string& id,
                                      const std::string& sizeText, std::istream& in, std::ostream& out);
// args: printer ID, optionally a size text. Answers the exit status; a
// failure is logged.
int cliTest(const std::vector<std::string>& args);
// `test` without a printer ID: the usage, status 1.
int testUsage(core::Config& cfg, const std::vector<std::string>& args);

}  // namespace app
