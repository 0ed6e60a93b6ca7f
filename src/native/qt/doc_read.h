// Reading the window state document: a value of the wrong kind counts as
// absent, so an absent text reads "", a flag false, a list or table empty.
#pragma once

#include <QString>

#include "base/json.h"

namespace ztqt {

// Static, because list() hands out a reference that must outlive the call.
inline const base::Json& emptyList() {
    static const base::Json list = base::Json::array();
    return list;
}

inline const base::Json& emptyTable() {
    static const base::Json table = base::Json::object();
    return table;
}

// The pointer leads into doc and holds only while doc lives and is not changed. A doc that is no
// object has no keys.
inline const base::Json* find(const base::Json& doc, const char* key) {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
}

inline QString text(const base::Json& doc, const char* key) {
    const base::Json* v = find(doc, key);
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

inline bool flag(const base::Json& doc, const char* key) {
    const base::Json* v = find(doc, key);
    return v && v->is_boolean() && v->get<bool>();
}

// A fraction is cut towards zero, so 2.9 reads 2. A number written as a string counts as absent
// and gives the fallback, which lets a caller tell a missing "sel" (-1) from the first row (0).
inline int integer(const base::Json& doc, const char* key, int absent = 0) {
    const base::Json* v = find(doc, key);
    if (!v || !v->is_number()) return absent;
    return v->is_number_float() ? int(v->get<double>()) : int(v->get<int64_t>());
}

// The reference leads into doc or to the shared empty list, so doc must not be a temporary that
// ends before the result is used.
inline const base::Json& list(const base::Json& doc, const char* key) {
    const base::Json* v = find(doc, key);
    return v && v->is_array() ? *v : emptyList();
}

inline const base::Json& table(const base::Json& doc, const char* key) {
    const base::Json* v = find(doc, key);
    return v && v->is_object() ? *v : emptyTable();
}

// Values that are no strings are skipped, so later ones move up: ["a", 1, "b"] gives "b" at index
// 1.
inline QStringList texts(const base::Json& values) {
    QStringList out;
    for (const auto& v : values)
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

}  // namespace ztqt
