// The one HTTP client of the process (libcurl): handles are pooled so that
// any task may call it and connections are reused; proxies come from the
// environment as curl reads them; redirects are never followed, so a bearer
// token never reaches another host.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace base {

// One part of a multipart form (RFC 7578).
struct HttpPart {
    std::string name;
    std::string fileName;  // "" for a plain field
    std::string contentType;
    std::string data;
};

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    // When set, these go as a multipart form with a random boundary (the
    // Content-Type header is made from it) in place of body.
    std::vector<HttpPart> parts;
    // The body is read up to this many bytes; the rest is not read.
    size_t maxBytes = 64 << 20;
    // The whole exchange; zero for no limit.
    Duration timeout = std::chrono::seconds(30);
    // When set, the body goes here piece by piece instead of into the answer;
    // returning false stops the transfer.
    std::function<bool(const char* data, size_t size)> sink;
    // Called once with the final status, before the first body byte reaches
    // the sink (or after the exchange when there was no body); returning
    // false stops the transfer.
    std::function<bool(int status)> onStatus;

    // For downloads, whose URL comes from outside. Both time limits and the
    // cancel flag are looked at while the transfer runs; the header limit is
    // measured on the process clock.
    Duration connectTimeout{};  // connect and TLS handshake; zero: curl's own
    Duration headerTimeout{};   // from the request to the response headers; zero: none
    const std::atomic<bool>* cancel = nullptr;
    int maxRedirects = 0;
    bool httpOnly = false;         // http and https only, redirects included
    bool decodeContent = true;     // false: the body exactly as sent
    Duration idleConnectionAge{};  // reuse a pooled connection only this long
    // A new connection, not a pooled one: curl sends a request again at once
    // when a reused connection closes before any answer, and an upload that
    // must not arrive twice cannot take that risk.
    bool sendOnce = false;
};

struct HttpAnswer {
    int status = 0;
    std::string body;
    bool cut = false;        // the body was longer than maxBytes
    bool cancelled = false;  // stopped by the request's cancel flag
};

// Transport failures (no connection, time-out, TLS) and malformed URLs are
// errors; any HTTP status is an answer.
Result<HttpAnswer> httpSend(const HttpRequest& request);

}  // namespace base
