/*
 * Plays an Avahi daemon for tests from a service list and a reason for absence, both kept in the
 * shared state under its mutex. A test fills the list, the core is told through the callback it
 * gave to start, and then reads the records back through list. An empty reason means the daemon
 * answers.
 */
#include <cstring>

#include "native/fake/fake_state.h"

namespace fake {
using detail::state;

namespace {

void put(const std::string& text, char* out, size_t size) {
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
}

}  // namespace

// The changed callback survives a reset: the core registers it once per process.
void detail::resetDnssd(State& s) {
    s.dnssd.clear();
    s.dnssdAbsent.clear();
}

zt_dnssd_service dnssdService(const std::string& name, const std::string& address, int32_t port, int32_t kind,
                              const std::string& pdl, const std::string& product, const std::string& ty) {
    zt_dnssd_service s{};
    put(name, s.name, sizeof s.name);
    put(address, s.address, sizeof s.address);
    s.port = port;
    s.kind = kind;
    put(pdl, s.pdl, sizeof s.pdl);
    put(product, s.product, sizeof s.product);
    put(ty, s.ty, sizeof s.ty);
    return s;
}

// The callback is copied under the lock but run after it is released, because a callback that
// calls list would lock the same non-recursive mutex again.
void setDnssdServices(std::vector<zt_dnssd_service> list) {
    void (*changed)(void) = nullptr;
    {
        std::lock_guard lock(state().mu);
        state().dnssd = std::move(list);
        changed = state().dnssdChanged;
    }
    if (changed) changed();
}

void setDnssdAbsent(std::string reason) {
    std::lock_guard lock(state().mu);
    state().dnssdAbsent = std::move(reason);
}

}  // namespace fake

namespace {

int32_t start(void (*changed)(void), char* err, int32_t err_size) {
    fake::record("zt_dnssd_start", {});
    std::lock_guard lock(fake::state().mu);
    // The first callback wins, and it is kept even when start then answers 0, so later service
    // changes still reach it.
    if (!fake::state().dnssdChanged) fake::state().dnssdChanged = changed;
    const std::string& absent = fake::state().dnssdAbsent;
    if (absent.empty()) return 1;
    if (err && err_size > 0) {
        std::strncpy(err, absent.c_str(), static_cast<size_t>(err_size) - 1);
        err[err_size - 1] = 0;
    }
    return 0;
}

int32_t list(zt_dnssd_service* out, int32_t capacity) {
    std::lock_guard lock(fake::state().mu);
    int32_t n = 0;
    for (const auto& s : fake::state().dnssd) {
        // With three services and a capacity of 2, the first two are copied and 2 is returned.
        if (n >= capacity) break;
        out[n++] = s;
    }
    return n;
}

int32_t wait(int32_t) { return 1; }

const zt_dnssd_area kDnssd = {.start = start, .list = list, .wait = wait};

}  // namespace

const zt_dnssd_area* fake::dnssd() { return &kDnssd; }
