// The agent's program: the core's dispatcher with every subsystem's entry points.
#include "core/launch.h"

int main(int argc, char** argv) {
    core::Entrypoints entry;
    return core::runMain(core::Args(argv + 1, argv + argc), entry);
}
