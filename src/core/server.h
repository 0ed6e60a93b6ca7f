// Requests to the agent API: a JSON POST under the configured base URL,
// answered by JSON. Safe from any task; no retries inside.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "core/config.h"

namespace core {

struct CallResult {
    int status = 0;  // 0 when no answer was received
    base::Error error;
};

inline constexpr size_t kMaxAnswerBytes = 64 << 20;

// "Tolvane/0.8.0 (darwin)"
std::string userAgent();

// Posts request to cfg.Server + path. When decodeAnswer is set, the body is
// parsed and handed to it; a body that is not JSON (or not of the record's
// shape) is an error while the status is below 300.
CallResult call(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                const std::function<bool(const base::Json&)>& decodeAnswer = {});

template <class T>
CallResult call(const Config& cfg, std::string_view path, const base::OrderedJson& request, T& answer) {
    return call(cfg, path, request, [&answer](const base::Json& v) {
        using base::decode;
        return decode(v, answer);
    });
}

// As call, for an answer that carries credentials (the claim's): one that
// does not decode, whatever its shape, is reported without any of its body,
// so no part of it reaches a log line, standard error or the window.
CallResult callForCredentials(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                              const std::function<bool(const base::Json&)>& decodeAnswer);

template <class T>
CallResult callForCredentials(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                              T& answer) {
    return callForCredentials(cfg, path, request, [&answer](const base::Json& v) {
        using base::decode;
        return decode(v, answer);
    });
}

// The body with the value (of any type) of every member whose name holds "token" (in
// any letter case) written as "***": answers are logged, and the log goes
// out with the diagnostics report.
std::string maskTokens(std::string_view body);

// Tests shorten the 30-second limit of every call.
void setCallTimeout(base::Duration timeout);

}  // namespace core
