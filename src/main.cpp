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
#include "printers/list_command.h"
#include "update/update_command.h"

int main(int argc, char** argv) {
    installNative();
    core::Entrypoints entry;
    entry.runApp = app::runApp;
    entry.commands["list"] = printers::listCommand;
    entry.commands["doctor"] = doctor::doctorCommand;
    entry.commands["pair"] = app::pairCommand;
    entry.commands["update"] = update::updateCommand;
    entry.commands["backup"] = backup::backupCommand;
    entry.commands["backup-dir"] = backup::backupDirCommand;
    entry.dropCLI = drop::dropCLI;
    entry.cliTest = app::cliTest;
    entry.commands["test"] = app::testUsage;  // reached only without a printer ID
    entry.commands["autostart"] = install::autostartCommand;
    entry.commands["uninstall"] = install::uninstallCommand;
    entry.loginItem = install::loginItem;
    return core::runMain(core::Args(argv + 1, argv + argc), entry);
}
