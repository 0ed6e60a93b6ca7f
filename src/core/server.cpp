/*
 * Posts a JSON request to the configured server and turns the outcome into a status and an error.
 * The two public calls share send and differ in one flag: whether an answer that does not decode
 * may be quoted in the error. A quoted body goes through maskTokens first, while for a status of
 * 300 and up errorMessage picks the text. The only shared state is the timeout, loaded anew for
 * each request.
 */
#include "core/server.h"

#include <atomic>

#include "base/format.h"
#include "base/http.h"
#include "base/json_bounded.h"
#include "base/strings.h"
#include "core/build_settings.h"

namespace core {
namespace {

// Atomic because setCallTimeout may run while other threads send; a request under way keeps the
// value it loaded. The count is stored unconverted, so base::Duration must count nanoseconds.
std::atomic<int64_t> g_timeoutNs{std::chrono::nanoseconds(std::chrono::seconds(30)).count()};

// The server's own text becomes the error shown and logged, so it is cut as
// an undecodable body is.
constexpr size_t kErrorMemberRunes = 200;

// Falls back to "HTTP 500" and the like when the body does not parse or gives no non-empty "error"
// text.
std::string errorMessage(const std::string& body, int status) {
    if (auto parsed = base::parseJsonBounded(body)) {
        std::string message;
        if (const base::Json* m = base::member(*parsed, "error")) (void)base::decode(*m, message);
        if (!message.empty()) return std::string(base::firstRunes(message, kErrorMemberRunes));
    }
    return base::format("HTTP %d", status);
}

// Where the quoted text starting at s[i] ends (past its closing quote).
size_t endOfString(std::string_view s, size_t i) {
    for (++i; i < s.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    // An unclosed string runs to the end of the text.
    return s.size();
}

// Where the JSON value starting at s[i] ends: a string, a whole array or
// object (strings inside it skipped), or a bare word such as a number.
size_t endOfValue(std::string_view s, size_t i) {
    if (s[i] == '"') return endOfString(s, i);
    // In 5,"a" the word ends at the comma. With no delimiter left find_first_of gives npos, which
    // min turns into the size.
    if (s[i] != '[' && s[i] != '{') return std::min(s.find_first_of(",}] \t\r\n", i), s.size());
    size_t depth = 0;
    while (i < s.size()) {
        // Brackets inside strings must not change the depth, as in {"v":"t]}"}.
        if (s[i] == '"') {
            i = endOfString(s, i);
            continue;
        }
        if (s[i] == '[' || s[i] == '{') ++depth;
        // The first character is an opening bracket, so depth is at least 1 whenever it is lowered
        // and cannot wrap below zero.
        if ((s[i] == ']' || s[i] == '}') && --depth == 0) return i + 1;
        ++i;
    }
    return s.size();
}

CallResult send(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                const std::function<bool(const base::Json&)>& decodeAnswer, bool quoteAnswer);

}  // namespace

// Scans the raw text without parsing it, so bodies that are cut short or not JSON are masked too.
// For {"token":5,"a":1} it copies up to the colon, writes the mask and goes on from the comma.
std::string maskTokens(std::string_view body) {
    std::string out;
    size_t i = 0;
    while (i < body.size()) {
        if (body[i] != '"') {
            out += body[i++];
            continue;
        }
        const size_t end = endOfString(body, i);
        const std::string_view text = body.substr(i, end - i);
        out += text;
        i = end;
        if (base::asciiLower(text).find("token") == std::string::npos) continue;
        size_t j = body.find_first_not_of(" \t\r\n", i);
        // With no colon after it the string is a value, not a name: "token" in {"x":"token"}
        // stays.
        if (j == std::string_view::npos || body[j] != ':') continue;
        j = body.find_first_not_of(" \t\r\n", j + 1);
        if (j == std::string_view::npos) continue;
        out += body.substr(i, j - i);
        out += "\"***\"";
        // Resuming past the value drops it whole, nested arrays and objects included.
        i = endOfValue(body, j);
    }
    return out;
}

std::string userAgent() { return base::format("Tolvane/%s (%s)", kVersion, kSystemName); }

void setCallTimeout(base::Duration timeout) { g_timeoutNs = timeout.count(); }

CallResult call(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                const std::function<bool(const base::Json&)>& decodeAnswer) {
    return send(cfg, path, request, decodeAnswer, true);
}

CallResult callForCredentials(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                              const std::function<bool(const base::Json&)>& decodeAnswer) {
    return send(cfg, path, request, decodeAnswer, false);
}

namespace {

CallResult send(const Config& cfg, std::string_view path, const base::OrderedJson& request,
                const std::function<bool(const base::Json&)>& decodeAnswer, bool quoteAnswer) {
    base::HttpRequest req;
    req.url = cfg.Server + std::string(path);
    req.body = base::writeJson(request);
    req.maxBytes = kMaxAnswerBytes;
    req.timeout = base::Duration(g_timeoutNs.load());
    req.headers = {"Content-Type: application/json", "User-Agent: " + userAgent(), "Expect:"};
    if (std::string token = cfg.token(); !token.empty())
        req.headers.push_back("Authorization: Bearer " + token);

    auto answer = base::httpSend(req);
    if (!answer) return {0, answer.error()};

    int status = answer->status;
    if (decodeAnswer) {
        // Bounded: a body inside the size cap may still hold millions of
        // values, each costing far more than its bytes once built.
        auto parsed = base::parseJsonBounded(answer->body);
        // Comes before the other two errors, so the parser's reason is given in place of the body
        // or its length.
        if (!parsed && parsed.error().is(base::kJsonTooComplex) && status < 300)
            return {status, base::errorf("сервер ответил не JSON: %v", parsed.error())};
        // Runs for error statuses as well, so the caller's target may be written even when the
        // call ends in an error.
        bool decoded = parsed && decodeAnswer(*parsed);
        // Must stay ahead of the quoting branch, which would put the body into the error.
        if (!decoded && status < 300 && !quoteAnswer)
            return {status, base::errorf("сервер ответил не JSON (%d байт)", answer->body.size())};
        if (!decoded && status < 300)
            return {status, base::errorf("сервер ответил не JSON: %.200s", maskTokens(answer->body))};
    }
    if (status < 300) return {status, {}};
    return {status, base::Error(errorMessage(answer->body, status))};
}

}  // namespace

}  // namespace core
