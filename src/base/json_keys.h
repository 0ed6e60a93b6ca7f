// A record's JSON keys in one table, read by decodeKeys and written by
// encodeKeys, so a key cannot be added to one direction only. Reading keeps
// JsonFields' rules (letter case ignored, unknown keys ignored, null leaves a
// field as it was); writing follows the table's order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json.h"

namespace base {

// OmitEmpty leaves out a zero, false or empty value when writing, as Go's
// `omitempty` does.
enum class JsonWrite { Always, OmitEmpty };

template <class R, class T>
struct JsonKey {
    const char* name;
    T R::*member;
    JsonWrite write;
};

template <class R, class T>
constexpr JsonKey<R, T> jsonKey(const char* name, T R::*member, JsonWrite write = JsonWrite::Always) {
    return {name, member, write};
}

// The record's keys, written in the order given.
template <class R, class... T>
constexpr std::tuple<JsonKey<R, T>...> jsonKeys(JsonKey<R, T>... keys) {
    return {keys...};
}

namespace json_keys {

template <class T>
OrderedJson value(const T& v) {
    if constexpr (requires { toJson(v); }) {
        return toJson(v);
    } else {
        return OrderedJson(v);
    }
}

template <class T>
OrderedJson value(const std::optional<T>& v) {
    return v ? value(*v) : OrderedJson(nullptr);
}

template <class T>
OrderedJson value(const std::map<std::string, T>& table) {
    OrderedJson j = OrderedJson::object();
    for (const auto& [key, item] : table) j[key] = value(item);
    return j;
}

template <class T>
bool empty(const T& v) {
    if constexpr (requires { v.empty(); }) {
        return v.empty();
    } else if constexpr (requires { v.has_value(); }) {
        return !v.has_value();
    } else {
        return v == T{};
    }
}

}  // namespace json_keys

template <class R, class... T>
bool decodeKeys(const Json& v, R& out, const std::tuple<JsonKey<R, T>...>& keys) {
    JsonFields fields(v);
    std::apply([&](const auto&... k) { (fields.field(k.name, out.*k.member), ...); }, keys);
    return fields.ok();
}

template <class R, class... T>
OrderedJson encodeKeys(const R& in, const std::tuple<JsonKey<R, T>...>& keys) {
    OrderedJson j = OrderedJson::object();
    auto put = [&](const auto& k) {
        const auto& v = in.*k.member;
        if (k.write == JsonWrite::OmitEmpty && json_keys::empty(v)) return;
        j[k.name] = json_keys::value(v);
    };
    std::apply([&](const auto&... k) { (put(k), ...); }, keys);
    return j;
}

}  // namespace base
