/*
 * Turns services announced over DNS-SD into printer entries and starts the process's one network
 * browser. announcedNow copies the announcements out of the native bridge, and foundPrinters
 * filters them, merges them with the configured list and sorts the result. The change callback
 * sits in a global slot under its own mutex. The bridge is given a fixed function that reads the
 * slot on each event, so the callback can be replaced after the browser has started.
 */
#include "printers/found_printers.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <tuple>

#include "base/log.h"
#include "base/strings.h"
#include "native/bridge.h"
#include "printers/tcp_printer.h"

namespace printers {
namespace {

// Subtypes of the MIME types a label printer lists in "pdl"
// (application/vnd.zebra-zpl, application/x-tspl, ...), split at ".", "-", "+".
const char* const kLabelLanguages[] = {"zpl", "zpl2", "tspl", "tspl2", "epl", "epl2"};

// Makers of label printers as their TXT records name them.
const char* const kLabelMakers[] = {"zebra",    "zdesigner", "tsc",       "godex",  "argox",
                                    "datamax",  "intermec",  "honeywell", "sato",   "xprinter",
                                    "gprinter", "hprt",      "idprt",     "rongta", "bixolon"};

// Runs of separators give no empty words: with namesLabelMaker's separators "(zebra zd421-203dpi)"
// gives "zebra", "zd421" and "203dpi".
std::vector<std::string> words(std::string_view text, std::string_view separators) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (separators.find(c) != std::string_view::npos) {
            if (!word.empty()) out.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // is collected.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

// Only the part after the slash is split and compared: "application/vnd.zebra-zpl" gives "vnd",
// "zebra", "zpl" and matches, while "zpl/pdf" does not.
bool listsLabelType(std::string_view pdl) {
    for (const auto& type : base::split(base::asciiLower(pdl), ",")) {
        auto slash = type.find('/');
        if (slash == std::string::npos) continue;
        for (const auto& part : words(std::string_view(type).substr(slash + 1), ".-+ "))
            for (const char* language : kLabelLanguages)
                if (part == language) return true;
    }
    return false;
}

bool namesLabelMaker(std::string_view text) {
    // Whole words only: "tsc" is a maker, "ptscanner" is not.
    for (const auto& word : words(base::asciiLower(text), " ()[],;:/-_.\t"))
        for (const char* maker : kLabelMakers)
            if (word == maker) return true;
    return false;
}

std::string entryKey(std::string_view entry) {
    return base::asciiLower(withDefaultPort(base::trimSpace(entry)));
}

std::mutex g_changeMu;
std::function<void()> g_onChange;

void changed() {
    // The callback is copied under the lock and run outside it, so it may itself call
    // browseNetwork without a deadlock. A callback just replaced can therefore still run once
    // more.
    std::function<void()> fn;
    {
        std::lock_guard lock(g_changeMu);
        fn = g_onChange;
    }
    if (fn) fn();
}

}  // namespace

bool speaksLabelLanguage(const Announced& a) {
    return listsLabelType(a.pdl) || namesLabelMaker(a.product) || namesLabelMaker(a.ty) ||
           namesLabelMaker(a.mfg);
}

std::vector<PrinterInfo> foundPrinters(const std::vector<Announced>& announced,
                                       const core::Config::NetworkList& configured) {
    std::set<std::string> taken;
    if (configured)
        for (const auto& entry : *configured) taken.insert(entryKey(entry));
    // Gathered in a pass of its own, because an IPP service may come in the list before the raw
    // service of the same address.
    std::set<std::string> rawAddresses;
    for (const auto& a : announced)
        if (a.kind == ZT_DNSSD_RAW) rawAddresses.insert(a.address);

    std::vector<PrinterInfo> out;
    auto add = [&](const Announced& a, int port) {
        if (a.address.empty() || port < 1 || port > 65535) return;
        const std::string address = a.address + ":" + std::to_string(port);
        // The set holds both the configured entries and those added so far, so of several services
        // with one address and port the first keeps its name.
        if (!taken.insert(base::asciiLower(address)).second) return;
        out.push_back({"tcp:" + address, "tcp", a.name, true});
    };
    for (const auto& a : announced)
        if (a.kind == ZT_DNSSD_RAW) add(a, a.port);
    // An address announced over both IPP and LPD gets here twice with port 9100; the second is
    // dropped by the set.
    for (const auto& a : announced)
        if (a.kind != ZT_DNSSD_RAW && !rawAddresses.count(a.address) && speaksLabelLanguage(a)) add(a, 9100);
    // Equal names are ordered by ID, so the result does not hang on the order of the
    // announcements.
    std::stable_sort(out.begin(), out.end(), [](const PrinterInfo& x, const PrinterInfo& y) {
        return std::tie(x.Name, x.ID) < std::tie(y.Name, y.ID);
    });
    return out;
}

std::vector<Announced> announcedNow() {
    std::vector<zt_dnssd_service> raw(64);
    int32_t n = zt_dnssd_list(raw.data(), static_cast<int32_t>(raw.size()));
    std::vector<Announced> out;
    for (int32_t i = 0; i < n; ++i) {
        const auto& s = raw[static_cast<size_t>(i)];
        out.push_back({s.name, s.address, s.port, s.kind, s.pdl, s.product, s.ty, s.mfg});
    }
    return out;
}

void browseNetwork(std::function<void()> onChange) {
    // An empty callback leaves the earlier one in place, which browseNetworkNow relies on. It is
    // stored before the start, so the first event already finds it.
    if (onChange) {
        std::lock_guard lock(g_changeMu);
        g_onChange = std::move(onChange);
    }
    static std::once_flag started;
    // A failed start returns normally and so counts as done: later calls do not try again.
    std::call_once(started, [] {
        char why[256] = {};
        if (!zt_dnssd_start(changed, why, sizeof why))
            base::logf("сеть: принтеры в сети не ищу: %s", std::string(why));
    });
}

void browseNetworkNow(std::chrono::milliseconds limit) {
    browseNetwork();
    (void)zt_dnssd_wait(static_cast<int32_t>(limit.count()));
}

}  // namespace printers
