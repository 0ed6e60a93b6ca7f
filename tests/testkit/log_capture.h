// Collects the process's log lines in place of standard error for as long
// as it lives, so a test can read what was logged.
#pragma once

#include <mutex>
#include <string>

#include "base/log.h"

namespace testkit {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line logged since the capture began, stamps included.
    std::string text() const;

private:
    mutable std::mutex m_mu;
    std::string m_text;
    base::LogSink m_previous;
};

}  // namespace testkit
