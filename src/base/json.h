// JSON on nlohmann::json, read and written the way the agent's peers and
// files expect: members matched without regard to letter case, unknown
// members ignored, null leaving a field as it was; output byte-compatible
// with Go's encoding/json (fixed key order, shortest numbers, HTML-safe escapes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace base {

// Members keep their document order, both when read (the last of several
// matching members wins, as in Go) and when written (records fix key orders).
using Json = nlohmann::ordered_json;
using OrderedJson = Json;

// Parses one JSON text; the error text is the parser's.
Result<Json> parseJson(std::string_view text);

// The member whose key equals key without regard to letter case (the last
// one, when several do, as Go's decoder sets them in turn), or nullptr.
const Json* member(const Json& object, std::string_view key);

// Decoding into a value: null leaves out unchanged; a value of another type
// leaves it unchanged and answers false. Records provide their own
// `bool decode(const Json&, Record&)`, found by argument-dependent lookup.
bool decode(const Json& v, std::string& out);
bool decode(const Json& v, bool& out);
bool decode(const Json& v, double& out);
bool decode(const Json& v, int64_t& out);
bool decode(const Json& v, int& out);
bool decode(const Json& v, Json& out);

template <class T>
bool decode(const Json& v, std::vector<T>& out) {
    if (v.is_null()) return true;
    if (!v.is_array()) return false;
    std::vector<T> list;
    bool ok = true;
    for (const auto& item : v) {
        T value{};
        ok = decode(item, value) && ok;
        list.push_back(std::move(value));
    }
    out = std::move(list);
    return ok;
}

template <class T>
bool decode(const Json& v, std::map<std::string, T>& out) {
    if (v.is_null()) return true;
    if (!v.is_object()) return false;
    bool ok = true;
    for (const auto& [key, item] : v.items()) {
        T value{};
        if (auto it = out.find(key); it != out.end()) value = it->second;
        ok = decode(item, value) && ok;
        out[key] = std::move(value);
    }
    return ok;
}

// A list that may be absent: null leaves it as it was, an array sets it,
// anything else fails and leaves it as it was.
template <class T>
bool decode(const Json& v, std::optional<std::vector<T>>& out) {
    if (v.is_null()) return true;
    std::vector<T> list;
    const bool ok = decode(v, list);
    if (v.is_array()) out = std::move(list);
    return ok;
}

// Reads a record's members in turn; keeps the first failure.
class JsonFields {
public:
    explicit JsonFields(const Json& v) : m_v(v), m_ok(v.is_object() || v.is_null()) {}
    template <class T>
    JsonFields& field(std::string_view key, T& out) {
        if (!m_v.is_object()) return *this;
        if (const Json* m = member(m_v, key)) {
            using base::decode;
            if (!decode(*m, out)) m_ok = false;
        }
        return *this;
    }
    bool ok() const { return m_ok; }

private:
    const Json& m_v;
    bool m_ok;
};

// Parses text into a record; the error is the parser's or a type mismatch.
template <class T>
Error decodeText(std::string_view text, T& out) {
    auto parsed = parseJson(text);
    if (!parsed) return parsed.error();
    using base::decode;
    if (!decode(*parsed, out)) return Error("json: cannot unmarshal into the record");
    return {};
}

// Go's json.Marshal (compact) or json.MarshalIndent(v, "", indent) bytes.
std::string writeJson(const OrderedJson& v);
std::string writeJsonIndented(const OrderedJson& v, std::string_view indent = "  ");

}  // namespace base
