// Ports of 127.0.0.1 for tests.
#pragma once

namespace testkit {

// A port of 127.0.0.1 that refuses connections and is given to no one else
// while the process runs.
int closedPort();

}  // namespace testkit
