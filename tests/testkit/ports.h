// Ports of 127.0.0.1 for tests.
#pragma once

namespace testkit {

// A port that nothing listens on (bound once, then released).
int closedPort();

}  // namespace testkit
