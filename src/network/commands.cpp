/*
 * Runs the two printer commands from the command line: checks the arguments, leaves the work to
 * the network list functions and prints one line. Success goes to stdout with exit code 0,
 * everything else to stderr with 1.
 */
#include "network/commands.h"

#include <cstdio>

#include "network/network_list.h"

namespace network {
namespace {

int say(bool ok, const std::string& line) {
    std::FILE* to = ok ? stdout : stderr;
    std::fprintf(to, "%s\n", line.c_str());
    std::fflush(to);
    return ok ? 0 : 1;
}

}  // namespace

int addPrinterCommand(core::Config& cfg, const core::Args& rest) {
    std::vector<std::string> addresses;
    bool anyway = false;
    // The flag may stand before or after the address. The comma expression only gives both
    // branches the type bool.
    for (const auto& a : rest) (a == "--anyway" ? anyway = true : (addresses.push_back(a), false));
    if (addresses.size() != 1) return say(false, "Tolvane add-printer АДРЕС[:ПОРТ] [--anyway]");
    Checked checked = checkNewPrinter(cfg, addresses.front(), anyway);
    if (!checked.ok) return say(false, checked.line);
    // The look took up to 5 s: the running agent may have saved since.
    cfg = core::loadConfig();
    // The duplicate check runs again on the reloaded configuration, so the same printer saved
    // meanwhile is refused here.
    if (base::Error e = addChecked(cfg, checked)) return say(false, e.text());
    return say(true, checked.line);
}

int removePrinterCommand(core::Config& cfg, const core::Args& rest) {
    if (rest.size() != 1) return say(false, "Tolvane remove-printer АДРЕС[:ПОРТ]");
    Removed removed = removePrinter(cfg, rest.front());
    return say(removed.ok, removed.line);
}

}  // namespace network
