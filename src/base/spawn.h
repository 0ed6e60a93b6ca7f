// Background tasks. A task runs detached; it owns whatever it captured.
#pragma once

#include <functional>

namespace base {

void spawn(std::function<void()> task);

}  // namespace base
