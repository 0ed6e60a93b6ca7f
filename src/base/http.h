// The one HTTP client of the process (libcurl): handles are pooled so that
// any task may call it and connections are reused; proxies come from the
// environment as curl reads them; redirects are never followed, so a bearer
// token never reaches another host.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace base {

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    // The body is read up to this many bytes; the rest is not read.
    size_t maxBytes = 64 << 20;
    Duration timeout = std::chrono::seconds(30);
    // When set, the body goes here piece by piece instead of into the answer;
    // returning false stops the transfer.
    std::function<bool(const char* data, size_t size)> sink;
};

struct HttpAnswer {
    int status = 0;
    std::string body;
    bool cut = false;  // the body was longer than maxBytes
};

// Transport failures (no connection, time-out, TLS) and malformed URLs are
// errors; any HTTP status is an answer.
Result<HttpAnswer> httpSend(const HttpRequest& request);

}  // namespace base
