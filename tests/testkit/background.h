// A program running beside the test (the desktop agent, a tool), ended when
// the object goes away. Its standard output and error go to a file.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

class Background {
public:
    // env as for runChild: "NAME=value" added or replaced, "NAME" removed.
    Background(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env, const std::string& outputPath);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // Asks it to end (SIGTERM), then forces it; returns the exit status.
    int stop();

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Polls what for real until it holds or the time is up. Only for tests that
// watch another process, which no fake clock reaches.
bool waitUntil(const std::function<bool()>& what, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testkit
