#include "printers/list_command.h"

#include <cstdio>

#include "base/format.h"
#include "base/strings.h"
#include "printers/discover.h"
#include "printers/found_printers.h"

namespace printers {

std::string listLines(const std::vector<PrinterInfo>& list) {
    std::string out;
    // Names come from the tools and the configuration: a control character
    // in one would reach the terminal raw.
    for (const auto& p : list) {
        std::string name = base::escapeControls(p.Name);
        if (p.Found) name += base::format(" (%s)", kFoundMark);
        out +=
            base::format("%-50s %-8s %s\n", base::escapeControls(p.ID), base::escapeControls(p.Kind), name);
    }
    return out;
}

int listCommand(core::Config& cfg, const std::vector<std::string>&) {
    browseNetworkNow();
    std::string text = listLines(Discover(cfg));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace printers
