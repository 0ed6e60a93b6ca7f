/*
 * Swaps the process's log sink for one that appends to a string under a mutex; the destructor
 * hands the previous sink back.
 */
#include "testkit/log_capture.h"

namespace testkit {

LogCapture::LogCapture() {
    m_previous = base::setLogSink([this](std::string_view line) {
        std::lock_guard lock(m_mu);
        m_text += line;
    });
}

LogCapture::~LogCapture() { base::setLogSink(std::move(m_previous)); }

std::string LogCapture::text() const {
    std::lock_guard lock(m_mu);
    return m_text;
}

}  // namespace testkit
