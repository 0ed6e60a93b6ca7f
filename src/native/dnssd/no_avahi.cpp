// A build without the Avahi client library: nothing is ever announced.
#include <cstring>

#include "native/dnssd/dnssd_area.h"

namespace {

int32_t start(void (*)(void), char* err, int32_t err_size) {
    if (err && err_size > 0) {
        std::strncpy(err, "программа собрана без библиотеки Avahi", static_cast<size_t>(err_size) - 1);
        err[err_size - 1] = 0;
    }
    return 0;
}
int32_t list(zt_dnssd_service*, int32_t) { return 0; }
int32_t wait(int32_t) { return 1; }

const zt_dnssd_area kDnssd = {.start = start, .list = list, .wait = wait};

}  // namespace

const zt_dnssd_area* native::realDnssd() { return &kDnssd; }
