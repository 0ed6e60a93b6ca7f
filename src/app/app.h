// The shared app record: everything the window, the tray menu and the
// taskbar menu show, changed under its lock and rendered whole into the
// window state document after every change.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/tasks.h"
#include "base/clock.h"
#include "base/json.h"
#include "core/config.h"
#include "printers/discover.h"
#include "printers/printer_info.h"
#include "printers/printer_settings.h"
#include "printers/titles.h"

namespace app {

// A printer's label settings as the server last sent them; memory only.
struct savedSize {
    double W = 0, H = 0, Gap = 0;  // millimetres
    double Updated = 0;            // the server's change stamp; larger is newer
    bool Flip = false;
    bool operator==(const savedSize&) const = default;
};

using PrinterList = std::vector<::printers::PrinterInfo>;

// The server connection as the last poll left it.
enum class Link { connecting, online, offline };

// The pairing panel: whether it shows, its line, and the attempts from it.
struct PairingState {
    bool open = false;
    std::string msg;
    std::string code;  // one-shot: sent once by push, then cleared
    int64_t gen = 0;   // the newest attempt; an older one stops at its next retry
};

// Who wrote a status line: a drop printer chosen for the seller clears only
// the panel's own line, never what a job or another action said.
enum class LineFrom {
    other,
    dropPanel,  // a panel setting refused or not saved, the printer to choose
    dropJob,    // a dropped batch's progress or outcome
};

// The drop panel's own part; the printers it lists are the record's.
struct DropPanelState {
    bool busy = false;    // a window batch runs
    std::string text;     // its status line, used while unpaired (see setDrop)
    bool failed = false;  // text says what failed
    LineFrom from = LineFrom::other;
    void setText(const std::string& line, bool failure = false, LineFrom writer = LineFrom::other) {
        text = line;
        failed = failure && !line.empty();
        from = writer;
    }
};

// What went wrong while the seller may not be looking: a server label that
// failed, the connection lost for long. One notification per run of them.
struct TroubleState {
    std::string label;                           // the failed label's status line; "" once one printed
    std::optional<base::MonoTime> offlineSince;  // the first failed poll of this loss
    bool offlineLong = false;                    // lost for longer than a minute
    bool notified = false;                       // this run has had its notification
};

// The last label that printed, and how many printed today.
struct PrintTrace {
    std::string at;       // its local RFC 3339 time; "" when none
    std::string printer;  // its printer ID
    std::string day;      // the local date today counts for, 2026-01-31
    int64_t today = 0;
};

// The add-printer dialog's part: the look at the printer and its outcome.
struct NetAddState {
    bool busy = false;
    bool ok = false;   // the printer was added
    std::string line;  // what was found, for the dialog
};

// Every field is guarded by mu. Lock order: mu before the credentials lock;
// the print lock is never taken while mu is held.
class App {
public:
    std::mutex mu;
    core::Config* cfg = nullptr;  // the same record for the whole run
    bool paired = false;
    Link online = Link::connecting;
    bool busy = false;
    std::string msg;
    bool msgFail = false;                // msg says what failed; set with it through setMsg
    LineFrom msgFrom = LineFrom::other;  // who wrote msg; set with it through setMsg
    std::string note;
    PrinterList printers;
    ::printers::NameTable names;
    ::printers::CupsListing cups;  // the last one finished
    std::map<std::string, savedSize> settings;
    std::string selectID;  // one-shot, like pairing.code
    bool agentOn = false;
    std::vector<std::string> features;
    bool busyDir = false;
    bool helpBusy = false;
    std::string helpMsg;
    PairingState pairing;
    DropPanelState dropPanel;
    TroubleState trouble;
    PrintTrace trace;
    NetAddState netAdd;
    bool waitOn = false;
    // startAgent starts the chat and notice loops too; tests of the job loop
    // alone switch them off, as their waits would share its clock.
    bool supportLoops = true;

    App() = default;
    // Ends the record's background tasks at their next wait.
    ~App() { tasks.stop(); }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs change under mu, then pushes. change must not take mu.
    void set(const std::function<void(App&)>& change);
    // Renders the record and hands the document to the window.
    void push();
    // The document; clears the one-shot fields. Caller holds mu.
    base::OrderedJson stateDocument();
    // The printer set up last (greatest Updated), "" without settings. Caller holds mu.
    std::string target() const;
    // The window's status line; a failure is drawn in the error colour. Caller holds mu.
    void setMsg(std::string text, bool failed = false, LineFrom from = LineFrom::other);
    // Writes text into msg when paired, else into dropPanel.text.
    void setDrop(const std::string& text, bool failed = false, LineFrom from = LineFrom::other);
    // The drop's printer was chosen: the line it answers goes. Chosen for
    // the seller, that is the panel's own line only; chosen by the seller,
    // any line but a server label's failure, which stays until one prints.
    void dropPrinterChosen(bool bySeller);
    // Discovers printers (outside the lock) and stores them with their
    // names; answers what it found.
    PrinterList refreshPrinters();
    // The job loop's discovery: CUPS as last listed, while a new listing
    // runs in a task of its own and stores the printers again when CUPS
    // changed, so a hung CUPS holds up no job for another printer.
    PrinterList refreshPrintersSoon();

    // Once the window has started (agent_start.cpp): the agent when paired,
    // else the unpaired mode (unpaired.cpp). startAgent starts the job loop
    // (poll) and its companions; a pairing from the window starts it too.
    void start();
    void startAgent();
    void startUnpaired();
    // Once per record (network_printers.cpp): the printers the network
    // announces join the list as the browser reports them, and an edit of
    // config.json's network list by another process is taken at once.
    void startNetworkPrinters();
    // The window's add-printer dialog: checks and adds as add-printer does.
    void addNetworkPrinter(const std::string& typed, bool anyway);

    // The job loop (job_loop.cpp), the server's printer settings and the
    // end of a pairing.
    void poll();
    void applySettings(const ::printers::PrinterSettingsTable& table);
    void unpair(const std::string& message);

    // Support: the print diagnostics run and the chat and profile windows
    // (0 the chat, 1 the profile page).
    void help();
    void openWeb(int page);

    // Pairing from the window.
    void pair(const std::string& typed, base::Duration retryWait);

    Tasks tasks;

private:
    // Starts the chat and notice loops once for the record's life.
    void startSupportLoops();
    // The printers with CUPS as last listed; the other ways are asked now.
    PrinterList storePrinters();
    // Looks at config.json every second for a network list changed outside.
    void watchNetworkList();
    bool m_networkOn = false;  // guarded by mu

    // Taken before mu: discoveries store their printers in the order they
    // read the CUPS listing, so an older one never overwrites a newer.
    std::mutex m_discoverMu;
    bool m_cupsListing = false;  // a listing task runs; guarded by mu

    std::mutex m_pushMu;
    bool m_supportLoopsOn = false;  // guarded by mu
    // Taken before mu: applySettings runs whole under it.
    std::mutex m_settingsMu;
    // Under m_settingsMu: a failing save is logged when it starts failing,
    // not at every poll, and config.json is saved again until it succeeds.
    bool m_settingsCopyFailing = false;
    bool m_configFailing = false;
};

// What the user reads when the server no longer knows this computer.
inline constexpr const char* kForgotten = "Этот компьютер отвязан от аккаунта, нужен новый код.";

// The process's one record.
App& theApp();

// "58x40": both numbers in their shortest plain decimal form.
std::string sizeKey(double width, double height);
// "58 × 40 мм"
std::string shownSize(const std::string& key);

}  // namespace app
