// The agent's program: the core's dispatcher with every subsystem's entry points.
#include "app/desktop_start.h"
#include "app/pair_command.h"
#include "app/test_command.h"
#include "backup/commands.h"
#include "core/launch.h"
#include "doctor/doctor_command.h"
#include "drop/drop_cli.h"
#include "install/commands.h"
#include "native_areas.h"
#include "network/commands.h"
#include "printers/list_command.h"
#include "service/commands.h"
#include "update/update_command.h"

// Fills the core's call tables and then hands control to the core, whose result becomes the exit
// status. installNative runs first and runMain last, so each handler set here is in place before
// the core sees the arguments. The named subcommands share the commands table, keyed by the word
// typed, while runApp, dropCLI, cliTest and loginItem have slots of their own.
int main(int argc, char** argv) {
    installNative();
    core::AppCalls& calls = core::appCalls();
    calls.runApp.set(app::runApp);
    calls.commands["list"].set(printers::listCommand);
    calls.commands["doctor"].set(doctor::doctorCommand);
    calls.commands["add-printer"].set(network::addPrinterCommand);
    calls.commands["remove-printer"].set(network::removePrinterCommand);
    calls.commands["pair"].set(app::pairCommand);
    calls.commands["update"].set(update::updateCommand);
    calls.commands["backup"].set(backup::backupCommand);
    calls.commands["backup-dir"].set(backup::backupDirCommand);
    calls.dropCLI.set(drop::dropCLI);
    calls.cliTest.set(app::cliTest);
    calls.commands["test"].set(app::testUsage);  // reached only without a printer ID
    calls.commands["autostart"].set(install::autostartCommand);
    calls.commands["uninstall"].set(install::uninstallCommand);
    calls.loginItem.set(install::loginItem);
    calls.commands["service"].set(service::serviceCommand);
    // The range starts at argv[1], so the program's own name is left out: for a call with the
    // single word "list", the core gets just "list".
    return core::runMain(core::Args(argv + 1, argv + argc));
}
