// The one runner of external tools (lpstat, lp, cancel, launchctl, ps).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "printers/pieces.h"

namespace printers {

struct ToolOutput {
    std::string out;  // standard output, also when the tool failed
    base::Error error;
    bool timedOut = false;  // stopped at its time limit
};

// A hung tool must not freeze discovery or the job loop.
inline constexpr auto kToolLimit = std::chrono::seconds(60);
// What a tool may write, both outputs together: the long listing of 20,000
// CUPS queues is under 8 MiB, a tool writing without end is stopped here.
inline constexpr size_t kToolOutputLimit = size_t{16} << 20;

// Runs the program found through PATH with the arguments as given (no shell)
// and LANG=C, LC_ALL=C, so its English output can be parsed. A tool still
// running after kToolLimit on the process clock (whatever it does with its
// outputs) or writing more than kToolOutputLimit is killed with its whole
// process group, as are the tools still running when the agent exits or is
// ended by SIGTERM, SIGINT or SIGHUP. A start failure, a non-zero exit, the
// time limit or too much output is an error; a tool's own complaint on
// standard error becomes "tool: complaint".
ToolOutput runTool(std::optional<std::string_view> input, std::string_view tool,
                   const std::vector<std::string>& args);
// The same with standard input fed from the pieces as they are made (none:
// no input). The time limit counts from the last input the tool took.
ToolOutput runToolFed(const NextPiece& input, std::string_view tool, const std::vector<std::string>& args);
// runTool with a time limit of its own (whole seconds).
ToolOutput runToolWithin(base::Duration limit, std::optional<std::string_view> input, std::string_view tool,
                         const std::vector<std::string>& args);

}  // namespace printers
