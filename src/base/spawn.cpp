#include "base/spawn.h"

#include <thread>

namespace base {

void spawn(std::function<void()> task) { std::thread(std::move(task)).detach(); }

}  // namespace base
