// A cupsd of the test's own on a socket in its sandbox, ended with the
// object; CUPS_SERVER points the CUPS tools at it meanwhile.
#pragma once

#include <sys/types.h>

#include <string>

#include "testkit/sandbox.h"

namespace testkit {

class PrivateCups {
public:
    explicit PrivateCups(const Sandbox& box);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether this machine has cupsd and the socket backend.
    static bool installed();
    std::string socket() const { return m_dir + "/cups.sock"; }
    std::string errorLog() const { return m_dir + "/log/error_log"; }
    // The scheduler starts in the background; this waits (20 s at most, for
    // a busy machine) until it answers.
    bool ready() const;
    // Ends the scheduler before the object goes; the tools then find none.
    void stop();

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

}  // namespace testkit
