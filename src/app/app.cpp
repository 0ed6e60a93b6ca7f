/*
 * Keeps the shared record and hands it on: a change is made under mu, then push renders the whole
 * record and gives the document to the window, and in service mode to a file as well. Printer
 * discovery takes the same path: a CUPS listing is stored under mu, storePrinters combines it with
 * the other sources outside mu and publishes the result through set. The order locks m_pushMu and
 * m_discoverMu are taken before mu; taking either while holding mu can deadlock.
 */
#include "app/app.h"

#include <utility>

#include "app/printer_doctor.h"
#include "base/files.h"
#include "base/log.h"
#include "core/data_dir.h"
#include "native/bridge.h"
#include "printers/discover.h"

namespace app {

App& theApp() {
    // Never deleted, so its destructor does not run at exit, when background tasks might still use
    // the record.
    static App* const instance = new App;  // lives as long as the process
    return *instance;
}

void App::set(const std::function<void(App&)>& change) {
    {
        std::lock_guard lock(mu);
        change(*this);
    }
    push();
}

void App::push() {
    // Documents reach the window in the order they were built, so a slower
    // task cannot hand over an older state after a newer one.
    std::lock_guard order(m_pushMu);
    base::OrderedJson doc;
    {
        std::lock_guard lock(mu);
        doc = stateDocument();
    }
    const std::string text = base::writeJson(doc);
    zt_ui_state(text.c_str());
    // The service has no window: `service status` reads the same document.
    if (core::serviceMode())
        if (base::Error e = base::writeFileAtomic(core::dataFile(core::kServiceStateFile), text, 0600))
            base::logf("состояние службы не записано: %v", e);
}

// Only a strictly greater stamp replaces the best, so of equal stamps the first ID in map order
// wins: a and b both at 5 give a. Starting at -1 lets a stamp of 0 win.
std::string App::target() const {
    std::string best;
    double bestUpdated = -1;
    for (const auto& [id, size] : settings) {
        if (size.Updated > bestUpdated) {
            best = id;
            bestUpdated = size.Updated;
        }
    }
    return best;
}

void App::setMsg(std::string text, bool failed, LineFrom from) {
    msg = std::move(text);
    msgFail = failed && !msg.empty();
    msgFrom = from;
}

void App::setDrop(const std::string& text, bool failed, LineFrom from) {
    set([&](App& a) {
        if (!a.paired) return a.dropPanel.setText(text, failed, from);
        a.setMsg(text, failed, from);
    });
}

void App::dropPrinterChosen(bool bySeller) {
    set([&](App& a) {
        if (!a.paired) {
            if (bySeller || a.dropPanel.from == LineFrom::dropPanel) a.dropPanel.setText("");
            return;
        }
        const bool answered = bySeller ? !a.msg.starts_with(kJobFailed) : a.msgFrom == LineFrom::dropPanel;
        if (answered) a.setMsg("");
    });
}

PrinterList App::storePrinters() {
    std::lock_guard order(m_discoverMu);
    ::printers::CupsListing listed;
    {
        std::lock_guard lock(mu);
        listed = cups;
    }
    PrinterList found = ::printers::Discover(*cfg, listed.queues);
    ::printers::NameTable foundNames = ::printers::printerNames(std::move(listed.descriptions), found);
    set([&](App& a) {
        a.printers = found;
        a.names = std::move(foundNames);
    });
    return found;
}

PrinterList App::refreshPrinters() {
    ::printers::CupsListing listed = ::printers::listCups();
    {
        std::lock_guard lock(mu);
        cups = std::move(listed);
    }
    return storePrinters();
}

PrinterList App::refreshPrintersSoon() {
    bool start = false;
    {
        std::lock_guard lock(mu);
        // The flag is read and set under one lock, so of callers arriving together only one starts
        // a listing; the others go on with the last one finished.
        start = !m_cupsListing;
        m_cupsListing = true;
    }
    if (start) {
        tasks.spawn([this] {
            ::printers::CupsListing listed = ::printers::listCups();
            bool changed = false;
            {
                std::lock_guard lock(mu);
                changed = !(listed == cups);
                cups = std::move(listed);
                m_cupsListing = false;
            }
            if (changed) storePrinters();
        });
    }
    return storePrinters();
}

}  // namespace app
