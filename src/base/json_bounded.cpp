#include "base/json_bounded.h"

#include "base/format.h"

namespace base {

const Error kJsonTooComplex("ответ слишком сложен для разбора");

namespace {

// Counts what the parser meets and stops it at the first limit passed; the
// strings it is handed are the lexer's own buffer, so it keeps nothing.
class Counter : public nlohmann::json_sax<Json> {
public:
    explicit Counter(const JsonLimits& limits) : m_limits(limits) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_broken = true;
        return false;
    }

    bool broken() const { return m_broken; }
    const std::string& limit() const { return m_limit; }

private:
    bool value() {
        if (++m_values <= m_limits.maxValues) return true;
        m_limit = format("больше %d значений", m_limits.maxValues);
        return false;
    }
    bool open() {
        if (!value()) return false;
        if (++m_depth <= m_limits.maxDepth) return true;
        m_limit = format("вложенность глубже %d", m_limits.maxDepth);
        return false;
    }
    bool close() {
        --m_depth;
        return true;
    }

    JsonLimits m_limits;
    size_t m_values = 0, m_depth = 0;
    bool m_broken = false;
    std::string m_limit;
};

}  // namespace

Result<Json> parseJsonBounded(std::string_view text, const JsonLimits& limits) {
    Counter counter(limits);
    bool whole = false;
    try {
        whole = Json::sax_parse(text.begin(), text.end(), &counter);
    } catch (const std::exception&) {
        whole = false;
    }
    if (!counter.limit().empty())
        return fail(Error::marked(Error(kJsonTooComplex.text() + ": " + counter.limit()), kJsonTooComplex));
    // A broken text is not parsed again: the second parser would build
    // everything up to the fault first. The texts are parseJson's.
    if (!whole) return fail(text.empty() ? "unexpected end of JSON input" : "invalid JSON");
    return parseJson(text);
}

}  // namespace base
