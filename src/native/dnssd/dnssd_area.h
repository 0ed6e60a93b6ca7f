// The DNS-SD area for native::install: a browser of the Avahi daemon, with
// its own event thread, started by the first zt_dnssd_start.
#pragma once

#include "native/areas.h"

namespace native {

const zt_dnssd_area* realDnssd();

}  // namespace native
