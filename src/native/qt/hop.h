// Hops: work handed from any thread to the main thread, run there
// asynchronously in the order it was handed over.
#pragma once

#include <functional>

namespace ztqt {

// Queues work for the main thread; false (and the work is dropped) while
// no application runs.
bool hop(std::function<void()> work);
bool onMainThread();

// The main thread's receiver of hops; set by the session, cleared at its
// end, which drops the work not yet run.
void startHops();
void stopHops();

}  // namespace ztqt
