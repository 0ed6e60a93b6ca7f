/*
 * Drives the interface through a fixed list of steps set by environment variables and takes
 * numbered snapshots on the way. takeTestHooks reads the variables and removes them; testHooks
 * does nothing without a snapshot prefix, else it gives the values to a Run and calls its steps in
 * order. A step whose value is empty or unusable is skipped and returns true, while false means
 * that the record's tasks are stopping and ends the run.
 */
#include "app/test_hooks.h"

#include <cstdint>
#include <cstdlib>

#include "app/backup_side.h"
#include "app/printer_setup.h"
#include "base/format.h"
#include "base/strings.h"
#include "drop/drop_files.h"
#include "drop/drop_panel.h"
#include "native/bridge.h"
#include "support/chat.h"

namespace app {
namespace {

using namespace std::chrono_literals;

struct Variable {
    const char* name;
    std::string TestHookValues::*field;
};

// A new hook needs a row here and a string member in TestHookValues; readAndRemove then picks it
// up.
const Variable kVariables[] = {
    {"ZENTREL_SNAPSHOT", &TestHookValues::snapshot},
    {"ZENTREL_TEST_DROP_PRINTER", &TestHookValues::dropPrinter},
    {"ZENTREL_TEST_DROP", &TestHookValues::drop},
    {"ZENTREL_TEST_HELP", &TestHookValues::help},
    {"ZENTREL_TEST_CODES", &TestHookValues::codes},
    {"ZENTREL_TEST_HERE", &TestHookValues::here},
    {"ZENTREL_TEST_FLIP", &TestHookValues::flip},
    {"ZENTREL_TEST_SHOW", &TestHookValues::show},
    {"ZENTREL_TEST_BACKUP_DIR", &TestHookValues::backupDir},
    {"ZENTREL_TEST_WEB", &TestHookValues::web},
    {"ZENTREL_TEST_CHAT_NEW", &TestHookValues::chatNew},
    {"ZENTREL_TEST_EXTRA", &TestHookValues::extra},
    {"ZENTREL_TEST_QUIT", &TestHookValues::quit},
};

TestHookValues readAndRemove() {
    TestHookValues values;
    for (const Variable& v : kVariables) {
        // The text is copied before unsetenv, because the pointer from getenv must not be used
        // after it. With the variable gone, child processes started later do not inherit it.
        if (const char* text = std::getenv(v.name)) values.*v.field = text;
        ::unsetenv(v.name);
    }
    return values;
}

// Drops empty pieces, so "a,,b" gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> nonEmptyPieces(const std::string& joined) {
    std::vector<std::string> pieces;
    for (std::string& piece : base::split(joined, ","))
        if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

// Takes the whole text or nothing: "12" gives 12, while "12x" leaves end at the x and is refused.
// A number too big for long comes back as the largest long, so a caller with a narrower range must
// check it.
bool parseInt(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

int showIndex(const std::string& name) {
    if (name == "both") return 0;
    if (name == "menubar") return 1;
    if (name == "dock") return 2;
    return -1;
}

// One run of the steps: its snapshot counter and its waits, which end early
// when the record's tasks are being stopped.
class Run {
public:
    Run(App& a, const TestHookValues& h) : m_app(a), m_hooks(h) {}

    // The first call writes the prefix plus "-1.png" and "-1-menu.txt". The 4s before it give the
    // interface time to show the step just taken, and a stop during that wait takes no picture.
    bool snapshot() {
        if (!m_app.tasks.sleep(4s)) return false;
        ++m_count;
        const std::string picture = base::format("%s-%d.png", m_hooks.snapshot, m_count);
        const std::string report = base::format("%s-%d-menu.txt", m_hooks.snapshot, m_count);
        zt_ui_snapshot(picture.c_str(), report.c_str());
        return m_app.tasks.sleep(1s);
    }

    bool dropPrinter() {
        if (m_hooks.dropPrinter.empty()) return true;
        drop::choosePrinter(m_hooks.dropPrinter, drop::ChosenBy::seller);
        return snapshot();
    }

    bool dropFiles() {
        if (m_hooks.drop.empty()) return true;
        drop::dropFiles(nonEmptyPieces(m_hooks.drop), false);
        return snapshot();
    }

    // The help button of whichever view shows: the drop panel's while
    // unpaired (before the codes), the main view's once paired (after them).
    bool help(bool wantPaired) {
        if (m_hooks.help != "1" || paired() != wantPaired) return true;
        if (wantPaired && !m_app.tasks.sleep(20s)) return false;
        zt_ui_test_help();
        // The result can be ignored: when the tasks are stopping, the wait in snapshot() returns
        // false as well, and a report still busy at the limit is pictured as it stands.
        waitHelp(m_app);
        return snapshot();
    }

    bool pairing() {
        if (m_hooks.codes.empty()) return true;
        zt_ui_test_connect();
        if (!snapshot()) return false;
        for (const std::string& code : nonEmptyPieces(m_hooks.codes)) {
            zt_ui_test_pair(code.c_str());
            if (!snapshot()) return false;
        }
        return true;
    }

    bool printHereAndFlip() {
        // Splits at the first "=", so "a=b=c" gives "a" and "b=c". Without one the flip is skipped
        // too.
        const size_t eq = m_hooks.here.find('=');
        if (eq == std::string::npos) return true;
        printHere(m_app, m_hooks.here.substr(0, eq), m_hooks.here.substr(eq + 1), false);
        if (!snapshot()) return false;
        if (m_hooks.flip != "1") return true;
        zt_ui_test_flip();
        return snapshot();
    }

    bool showModes() {
        for (const std::string& name : base::split(m_hooks.show, ",")) {
            // Unknown names and empty pieces give -1 and are passed over: "both,x,dock" shows 0
            // and then 2.
            const int index = showIndex(name);
            if (index < 0) continue;
            zt_ui_test_show(index);
            if (!snapshot()) return false;
        }
        return true;
    }

    bool backupDir() {
        if (m_hooks.backupDir.empty()) return true;
        if (!m_app.tasks.sleep(25s)) return false;
        chooseBackupDir(m_app, m_hooks.backupDir);
        return snapshot();
    }

    // The chat waits for its first pass check; the profile needs none;
    // "close" closes the web windows open so far.
    bool webWindows() {
        for (const std::string& word : base::split(m_hooks.web, ",")) {
            int page = -1;
            if (word == "chat") {
                if (!m_app.tasks.sleep(20s)) return false;
                page = 0;
            } else if (word == "profile") {
                page = 1;
            } else if (word == "close") {
                zt_ui_test_close_web();
                if (!snapshot()) return false;
                continue;
            } else {
                continue;
            }
            m_app.openWeb(page);
            if (!snapshot()) return false;
        }
        return true;
    }

    bool chatAnswers() {
        long n = 0;
        // The upper bound is checked before the casts below, which would turn a larger number into
        // a different one.
        if (!parseInt(m_hooks.chatNew, n) || n <= 0 || n > INT32_MAX) return true;
        support::setUnreadCount(static_cast<int>(n));
        zt_chat_new(static_cast<int32_t>(n));
        m_app.push();
        return snapshot();
    }

    bool extraSnapshots() {
        long n = 0;
        if (!parseInt(m_hooks.extra, n)) return true;
        // Zero or a negative count takes no pictures.
        for (long i = 0; i < n; ++i)
            if (!snapshot()) return false;
        return true;
    }

private:
    bool paired() {
        std::lock_guard lock(m_app.mu);
        return m_app.paired;
    }

    App& m_app;
    // A reference, so the values must outlive the Run; those from takeTestHooks are static and do.
    const TestHookValues& m_hooks;
    int m_count = 0;
};

}  // namespace

const TestHookValues& takeTestHooks() {
    // Only the first call reads the environment. By the next one the variables are gone, so the
    // kept values are returned.
    static const TestHookValues values = readAndRemove();
    return values;
}

void testHooks(App& a, const TestHookValues& hooks) {
    if (hooks.snapshot.empty()) return;
    Run run(a, hooks);
    // The chain ends at the first false. help is tried before and after pairing and acts only
    // where the paired state matches, so a record that starts paired skips the first try, and one
    // that pairs in between can get both.
    if (!run.snapshot() || !run.dropPrinter() || !run.dropFiles() || !run.help(false) || !run.pairing() ||
        !run.printHereAndFlip() || !run.showModes() || !run.help(true) || !run.backupDir() ||
        !run.webWindows() || !run.chatAnswers() || !run.extraSnapshots())
        return;
    if (hooks.quit == "1") zt_ui_quit();
}

bool waitHelp(App& a) {
    // A press may not have set helpBusy yet, and looking at once could take a run that has not
    // begun for one that has ended.
    if (!a.tasks.sleep(1s)) return false;
    for (int look = 0; look < 60; ++look) {
        {
            std::lock_guard lock(a.mu);
            if (!a.helpBusy) return true;
        }
        if (!a.tasks.sleep(500ms)) return false;
    }
    // Reached after 1s and 60 waits of 500ms, 31s in all. This last look catches a run that ended
    // during the final wait.
    std::lock_guard lock(a.mu);
    return !a.helpBusy;
}

}  // namespace app
