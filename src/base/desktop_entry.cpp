/*
 * Writes and reads Desktop Entry text, in which an Exec value carries two layers of escaping.
 * execArgument quotes an argument first and passes it to entryValue for the string layer; reading
 * goes the other way, with entryKeys undoing the string layer before execArguments splits and
 * unquotes. Swapping the layers would mix up the backslashes of one with those of the other.
 */
#include "base/desktop_entry.h"

#include <utility>

#include "base/strings.h"

namespace base {

Result<std::string> execArgument(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return fail("управляющий символ в пути программы");
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // A quote in arg is \" by now and leaves here as \\" because entryValue doubles the backslash.
    return entryValue(quoted);
}

std::vector<std::string> execArguments(std::string_view exec) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) args.push_back(std::exchange(arg, {}));
            inArg = false;
            continue;
        }
        // Set before the quote check, so that an empty pair of quotes still yields an empty
        // argument.
        inArg = true;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // The escaped character is taken together with its backslash, so an escaped quote does not
        // close the group. Outside quotes a backslash is an ordinary character.
        if (quoted && c == '\\' && i + 1 < exec.size())
            c = exec[++i];
        else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
        arg += c;
    }
    if (inArg) args.push_back(arg);
    return args;
}

std::string entryValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    // A leading blank would be taken for the space after '='.
    if (!out.empty() && out[0] == ' ') return "\\s" + out.substr(1);
    return out;
}

namespace {

// An unknown escape keeps its backslash, and a lone backslash at the end stands for itself, so no
// input is refused.
std::string unescape(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\', out += v[i];
        }
    }
    return out;
}

}  // namespace

std::map<std::string, std::string> entryKeys(std::string_view text, std::string_view group) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (const auto& raw : split(text, "\n")) {
        std::string_view line = trimSpace(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            // The length, with 2 for the brackets, must match too: [Desktop Entry x] is not the
            // group Desktop Entry.
            inGroup = line.size() == group.size() + 2 && line.back() == ']' &&
                      line.substr(1, group.size()) == group;
            continue;
        }
        size_t eq = line.find('=');
        if (!inGroup || eq == std::string_view::npos) continue;
        // Trimmed before unescaping, so a leading blank written as \s survives.
        keys[std::string(trimSpace(line.substr(0, eq)))] = unescape(trimSpace(line.substr(eq + 1)));
    }
    return keys;
}

}  // namespace base
