#include "printers/list_command.h"

#include <cstdio>

#include "base/format.h"
#include "printers/discover.h"

namespace printers {

std::string listLines(const std::vector<PrinterInfo>& list) {
    std::string out;
    for (const auto& p : list) out += base::format("%-50s %-8s %s\n", p.ID, p.Kind, p.Name);
    return out;
}

void listCommand(core::Config& cfg, const std::vector<std::string>&) {
    std::string text = listLines(Discover(cfg));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace printers
