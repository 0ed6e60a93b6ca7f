// The agent's program: the core's dispatcher with every subsystem's entry points.
#include "core/launch.h"
#include "printers/list_command.h"

int main(int argc, char** argv) {
    core::Entrypoints entry;
    entry.commands["list"] = printers::listCommand;
    return core::runMain(core::Args(argv + 1, argv + argc), entry);
}
