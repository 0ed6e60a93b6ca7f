// Printers announced on the local network, as the Avahi daemon reports them.
// One browser per service type; every service found gets a resolver that
// stays until the service leaves, so its address and TXT record follow the
// daemon's updates. The callbacks run on Avahi's own thread with its lock
// held; the table the core reads has a mutex of its own.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "native/dnssd/dnssd_area.h"
#include "native/put_text.h"

namespace {

using native::putText;

struct ServiceType {
    const char* type;
    int32_t kind;
};
constexpr ServiceType kTypes[] = {
    {"_pdl-datastream._tcp", ZT_DNSSD_RAW},
    {"_ipp._tcp", ZT_DNSSD_IPP},
    {"_printer._tcp", ZT_DNSSD_LPD},
};

// One announced service, as the daemon names it.
struct Key {
    AvahiIfIndex iface;
    AvahiProtocol protocol;
    std::string name, type, domain;
    bool operator<(const Key& o) const {
        return std::tie(iface, protocol, name, type, domain) <
               std::tie(o.iface, o.protocol, o.name, o.type, o.domain);
    }
};

struct Browser {
    // Avahi's thread only (or the starting thread before that thread runs).
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    std::vector<AvahiServiceBrowser*> browsers;
    std::map<Key, AvahiServiceResolver*> resolvers;
    void (*changed)(void) = nullptr;

    // Read by any thread.
    std::mutex mu;
    std::condition_variable settled;
    bool running = false;                   // the daemon answers
    size_t browsing = 0;                    // browsers made
    std::set<AvahiServiceBrowser*> listed;  // browsers that reported "all for now"
    std::set<Key> unresolved;
    std::map<Key, zt_dnssd_service> found;
};

Browser& browser() {
    static Browser* const b = new Browser;  // its thread may outlive static destruction
    return *b;
}

int32_t kindOf(const char* type) {
    for (const auto& t : kTypes)
        if (std::strcmp(t.type, type) == 0) return t.kind;
    return ZT_DNSSD_RAW;
}

void txtValue(AvahiStringList* txt, const char* key, char* out, size_t size) {
    out[0] = 0;
    AvahiStringList* item = avahi_string_list_find(txt, key);
    if (!item) return;
    char* k = nullptr;
    char* v = nullptr;
    if (avahi_string_list_get_pair(item, &k, &v, nullptr) == 0 && v) putText(v, out, size);
    avahi_free(k);
    avahi_free(v);
}

// Called with no lock of ours held: the core reads the list from there.
void announce() {
    if (auto* fn = browser().changed) fn();
}

void resolved(AvahiServiceResolver* r, AvahiIfIndex iface, AvahiProtocol protocol, AvahiResolverEvent event,
              const char* name, const char* type, const char* domain, const char*,
              const AvahiAddress* address, uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
              void*) {
    Browser& b = browser();
    Key key{iface, protocol, name, type, domain};
    if (event == AVAHI_RESOLVER_FOUND) {
        zt_dnssd_service s{};
        putText(name, s.name, sizeof s.name);
        avahi_address_snprint(s.address, sizeof s.address, address);
        s.port = port;
        s.kind = kindOf(type);
        txtValue(txt, "pdl", s.pdl, sizeof s.pdl);
        txtValue(txt, "product", s.product, sizeof s.product);
        txtValue(txt, "ty", s.ty, sizeof s.ty);
        txtValue(txt, "usb_MFG", s.mfg, sizeof s.mfg);
        {
            std::lock_guard lock(b.mu);
            b.found[key] = s;
            b.unresolved.erase(key);
        }
    } else {
        // Not resolvable (gone before it answered): not listed until announced again.
        avahi_service_resolver_free(r);
        b.resolvers.erase(key);
        std::lock_guard lock(b.mu);
        b.found.erase(key);
        b.unresolved.erase(key);
    }
    b.settled.notify_all();
    announce();
}

void browsed(AvahiServiceBrowser* sb, AvahiIfIndex iface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void*) {
    Browser& b = browser();
    if (event == AVAHI_BROWSER_NEW) {
        Key key{iface, protocol, name, type, domain};
        if (b.resolvers.count(key)) return;
        // IPv4 addresses only: a link-local IPv6 one needs its interface in
        // the address, which a printer ID should not carry.
        AvahiServiceResolver* r =
            avahi_service_resolver_new(b.client, iface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                       AvahiLookupFlags(0), resolved, nullptr);
        if (!r) return;
        b.resolvers[key] = r;
        std::lock_guard lock(b.mu);
        b.unresolved.insert(key);
        return;
    }
    if (event == AVAHI_BROWSER_REMOVE) {
        Key key{iface, protocol, name, type, domain};
        if (auto it = b.resolvers.find(key); it != b.resolvers.end()) {
            avahi_service_resolver_free(it->second);
            b.resolvers.erase(it);
        }
        {
            std::lock_guard lock(b.mu);
            b.found.erase(key);
            b.unresolved.erase(key);
        }
        b.settled.notify_all();
        announce();
        return;
    }
    if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) {
        {
            std::lock_guard lock(b.mu);
            b.listed.insert(sb);
        }
        b.settled.notify_all();
    }
}

void startBrowsers(AvahiClient* client) {
    Browser& b = browser();
    if (!b.browsers.empty()) return;
    for (const auto& t : kTypes) {
        AvahiServiceBrowser* sb = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, t.type,
                                                            nullptr, AvahiLookupFlags(0), browsed, nullptr);
        if (sb) b.browsers.push_back(sb);
    }
    std::lock_guard lock(b.mu);
    b.browsing = b.browsers.size();
}

void forgetAll() {
    Browser& b = browser();
    for (auto& [key, r] : b.resolvers) avahi_service_resolver_free(r);
    b.resolvers.clear();
    for (auto* sb : b.browsers) avahi_service_browser_free(sb);
    b.browsers.clear();
    std::lock_guard lock(b.mu);
    b.found.clear();
    b.unresolved.clear();
    b.listed.clear();
    b.browsing = 0;
    b.running = false;
}

void clientState(AvahiClient* client, AvahiClientState state, void*);

AvahiClient* newClient(int* error) {
    // NO_FAIL: without a daemon the client waits for one to appear on the bus.
    return avahi_client_new(avahi_threaded_poll_get(browser().poll), AVAHI_CLIENT_NO_FAIL, clientState,
                            nullptr, error);
}

void clientState(AvahiClient* client, AvahiClientState state, void*) {
    Browser& b = browser();
    switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
        case AVAHI_CLIENT_S_REGISTERING:
        case AVAHI_CLIENT_S_COLLISION: {
            b.client = client;  // the first call comes from inside avahi_client_new
            startBrowsers(client);
            std::lock_guard lock(b.mu);
            b.running = true;
            break;
        }
        case AVAHI_CLIENT_CONNECTING: {
            std::lock_guard lock(b.mu);
            b.running = false;
            break;
        }
        case AVAHI_CLIENT_FAILURE: {
            const bool disconnected = avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED;
            forgetAll();
            avahi_client_free(client);
            b.client = nullptr;
            // The daemon went away (restarted, say): wait for the next one.
            if (disconnected) {
                int error = 0;
                b.client = newClient(&error);
            }
            break;
        }
    }
    b.settled.notify_all();
    if (state == AVAHI_CLIENT_FAILURE) announce();
}

std::once_flag g_started;
std::string g_startError;  // set once, under g_started

int32_t start(void (*changed)(void), char* err, int32_t err_size) {
    Browser& b = browser();
    std::call_once(g_started, [&] {
        b.changed = changed;
        b.poll = avahi_threaded_poll_new();
        if (!b.poll) {
            g_startError = "поиск в сети не запустился: нет памяти";
            return;
        }
        int error = 0;
        AvahiClient* client = newClient(&error);
        if (!client) {
            // Even NO_FAIL needs the system bus itself.
            g_startError = "нет системной шины D-Bus, а с ней и демона Avahi (" +
                           std::string(avahi_strerror(error)) + ")";
            return;
        }
        b.client = client;
        avahi_threaded_poll_start(b.poll);
    });
    {
        std::lock_guard lock(b.mu);
        if (b.running) return 1;
    }
    putText(g_startError.empty() ? "демон Avahi не запущен или не отвечает на системной шине" : g_startError,
            err, static_cast<size_t>(err_size > 0 ? err_size : 0));
    return 0;
}

int32_t list(zt_dnssd_service* out, int32_t capacity) {
    Browser& b = browser();
    std::lock_guard lock(b.mu);
    int32_t n = 0;
    for (const auto& [key, s] : b.found) {
        if (n >= capacity) break;
        out[n++] = s;
    }
    return n;
}

int32_t wait(int32_t timeout_ms) {
    Browser& b = browser();
    std::unique_lock lock(b.mu);
    return b.settled.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return !b.running || (b.listed.size() >= b.browsing && b.unresolved.empty());
    });
}

const zt_dnssd_area kDnssd = {.start = start, .list = list, .wait = wait};

}  // namespace

const zt_dnssd_area* native::realDnssd() { return &kDnssd; }
