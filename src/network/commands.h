// `add-printer ADDRESS[:PORT] [--anyway]` and `remove-printer ADDRESS[:PORT]`:
// one Russian line on what was found and done; 0 when the list changed.
#pragma once

#include "core/app_calls.h"

namespace network {

int addPrinterCommand(core::Config& cfg, const core::Args& rest);
int removePrinterCommand(core::Config& cfg, const core::Args& rest);

}  // namespace network
