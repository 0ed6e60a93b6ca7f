#include "app/app.h"

#include "native/bridge.h"
#include "printers/discover.h"

namespace app {

App& theApp() {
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
}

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

void App::setDrop(const std::string& text) {
    set([&](App& a) { (a.paired ? a.msg : a.dropText) = text; });
}

namespace {

// The printers with CUPS as last listed; the other ways are asked now.
PrinterList storePrinters(App& app) {
    std::lock_guard order(app.discoverMu);
    ::printers::CupsListing cups;
    {
        std::lock_guard lock(app.mu);
        cups = app.cups;
    }
    PrinterList found = ::printers::Discover(*app.cfg, cups.queues);
    ::printers::NameTable foundNames = ::printers::printerNames(std::move(cups.descriptions), found);
    app.set([&](App& a) {
        a.printers = found;
        a.names = std::move(foundNames);
    });
    return found;
}

}  // namespace

PrinterList App::refreshPrinters() {
    ::printers::CupsListing listed = ::printers::listCups();
    {
        std::lock_guard lock(mu);
        cups = std::move(listed);
    }
    return storePrinters(*this);
}

PrinterList App::refreshPrintersSoon() {
    bool start = false;
    {
        std::lock_guard lock(mu);
        start = !cupsListing;
        cupsListing = true;
    }
    if (start) {
        tasks.spawn([this] {
            ::printers::CupsListing listed = ::printers::listCups();
            bool changed = false;
            {
                std::lock_guard lock(mu);
                changed = !(listed == cups);
                cups = std::move(listed);
                cupsListing = false;
            }
            if (changed) storePrinters(*this);
        });
    }
    return storePrinters(*this);
}

}  // namespace app
