#include "base/json.h"

#include <cmath>
#include <limits>

#include "base/format.h"
#include "base/strings.h"

namespace base {

Result<Json> parseJson(std::string_view text) {
    Json v = Json::parse(text, nullptr, false);
    if (v.is_discarded()) return fail(text.empty() ? "unexpected end of JSON input" : "invalid JSON");
    return v;
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const Json* found = nullptr;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (equalFold(it.key(), key)) found = &it.value();
    return found;
}

bool decode(const Json& v, std::string& out) {
    if (v.is_null()) return true;
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool decode(const Json& v, bool& out) {
    if (v.is_null()) return true;
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool decode(const Json& v, double& out) {
    if (v.is_null()) return true;
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

bool decode(const Json& v, int64_t& out) {
    if (v.is_null()) return true;
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(v.get<uint64_t>());
        return true;
    }
    if (!v.is_number_integer()) return false;
    out = v.get<int64_t>();
    return true;
}

bool decode(const Json& v, int& out) {
    int64_t wide = out;
    if (!decode(v, wide)) return false;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(wide);
    return true;
}

bool decode(const Json& v, Json& out) {
    out = v;
    return true;
}

namespace {

void writeString(std::string& out, const std::string& s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        size_t start = i;
        char32_t r = decodeRune(s, i);
        if (r == kBadRune && i - start == 1) {
            out += "\\ufffd";
            continue;
        }
        switch (r) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
        }
        if (r < 0x20 || r == '<' || r == '>' || r == '&' || r == 0x2028 || r == 0x2029) {
            out += "\\u";
            for (int k = 3; k >= 0; --k) out += hex[(r >> (4 * k)) & 0xF];
            continue;
        }
        out.append(s, start, i - start);
    }
    out += '"';
}

void writeNumber(std::string& out, double f) {
    double abs = std::fabs(f);
    char verb = (abs != 0 && (abs < 1e-6 || abs >= 1e21)) ? 'e' : 'f';
    std::string text = formatFloat(f, verb, -1);
    if (verb == 'e') {
        size_t n = text.size();
        if (n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') text.erase(n - 2, 1);
    }
    out += text;
}

// An empty indent writes the compact form.
void writeValue(std::string& out, const Json& v, int depth, std::string_view indent) {
    auto newline = [&](int d) {
        if (indent.empty()) return;
        out += '\n';
        for (int i = 0; i < d; ++i) out += indent;
    };
    switch (v.type()) {
        case nlohmann::json::value_t::null:
            out += "null";
            return;
        case nlohmann::json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case nlohmann::json::value_t::number_integer:
            out += std::to_string(v.get<int64_t>());
            return;
        case nlohmann::json::value_t::number_unsigned:
            out += std::to_string(v.get<uint64_t>());
            return;
        case nlohmann::json::value_t::number_float:
            writeNumber(out, v.get<double>());
            return;
        case nlohmann::json::value_t::string:
            writeString(out, v.get_ref<const std::string&>());
            return;
        case nlohmann::json::value_t::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                writeValue(out, item, depth + 1, indent);
            }
            newline(depth);
            out += ']';
            return;
        }
        case nlohmann::json::value_t::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                writeString(out, it.key());
                out += indent.empty() ? ":" : ": ";
                writeValue(out, it.value(), depth + 1, indent);
            }
            newline(depth);
            out += '}';
            return;
        }
        default:
            out += "null";
            return;
    }
}

}  // namespace

std::string writeJson(const OrderedJson& v) {
    std::string out;
    writeValue(out, v, 0, "");
    return out;
}

std::string writeJsonIndented(const OrderedJson& v, std::string_view indent) {
    std::string out;
    writeValue(out, v, 0, indent);
    return out;
}

}  // namespace base
