// Test hooks: with ZENTREL_SNAPSHOT set, the agent drives its own window after
// start-up, step by step, and records a snapshot of it after every step.
#pragma once

#include <string>

#include "app/app.h"

namespace app {

// The hook variables as the process started with them, empty when unset.
struct TestHookValues {
    std::string snapshot = {};     // ZENTREL_SNAPSHOT: the snapshot files' path prefix
    std::string dropPrinter = {};  // ZENTREL_TEST_DROP_PRINTER
    std::string drop = {};         // ZENTREL_TEST_DROP: paths joined by ","
    std::string help = {};         // ZENTREL_TEST_HELP
    std::string codes = {};        // ZENTREL_TEST_CODES: pairing codes joined by ","
    std::string here = {};         // ZENTREL_TEST_HERE: printer ID "=" size text
    std::string flip = {};         // ZENTREL_TEST_FLIP
    std::string show = {};         // ZENTREL_TEST_SHOW: mode names joined by ","
    std::string backupDir = {};    // ZENTREL_TEST_BACKUP_DIR
    std::string web = {};          // ZENTREL_TEST_WEB
    std::string chatNew = {};      // ZENTREL_TEST_CHAT_NEW
    std::string extra = {};        // ZENTREL_TEST_EXTRA
    std::string quit = {};         // ZENTREL_TEST_QUIT
};

// Reads the variables once and removes them from the environment, so that no
// process started later (an update's new version above all) runs the steps
// again. Main thread, before any task starts; later calls answer the first
// reading.
const TestHookValues& takeTestHooks();

// The steps; run last in the start-up task. Without a snapshot prefix no step runs.
void testHooks(App& a, const TestHookValues& hooks);

// Waits until no diagnostics run is going on: 1 s, then up to 60 looks 0.5 s apart.
// False when one still is, or the record's tasks stop.
bool waitHelp(App& a);

}  // namespace app
