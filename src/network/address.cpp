/*
 * Turns a typed printer address into the form the network list keeps, or into a Russian message
 * saying what to correct. Parsing first rejects empty text, control characters, blanks and
 * schemes, then branches on a leading bracket or the number of colons, and leaves host, port and
 * IPv6 checks to the helpers. Comparison of two entries fills in the default port first, so a
 * stored entry may lack one.
 */
#include "network/address.h"

#include <arpa/inet.h>

#include "base/format.h"
#include "base/strings.h"
#include "printers/tcp_printer.h"

namespace network {
namespace {

// Closes several messages after a comma, so it has no full stop; the code that shows the message
// adds one.
constexpr const char* kExample = "например 192.168.1.50 или 192.168.1.50:9100";

// The zone is cut off before the check because inet_pton does not accept it: for fe80::1%eth0 only
// fe80::1 is tested. Without a % the whole text is taken.
bool isIPv6(std::string_view text) {
    std::string address(text.substr(0, text.find('%')));  // a zone (fe80::1%eth0) is the system's part
    in6_addr out{};
    return !address.empty() && ::inet_pton(AF_INET6, address.c_str(), &out) == 1;
}

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// At most five digits reach stoi, so the largest value is 99999 and it cannot overflow. Leading
// zeros count as digits: 09100 becomes 9100, but 009100 is refused for its length.
base::Result<int> parsePort(std::string_view text) {
    if (!isDigits(text) || text.size() > 5)
        return std::unexpected(
            base::Error(base::format("порт %q не число от 1 до 65535", std::string(text))));
    int port = std::stoi(std::string(text));
    if (port < 1 || port > 65535)
        return std::unexpected(base::Error(base::format("порт %d вне 1–65535", port)));
    return port;
}

// An empty Error means the host is acceptable. The test works byte by byte, so Cyrillic letters
// fail on their UTF-8 bytes.
base::Error checkHost(std::string_view host) {
    if (host.empty()) return base::Error(base::format("перед портом нет адреса: нужен адрес, %s", kExample));
    bool fits = host.size() <= 253 && host.front() != '-' && host.front() != '.';
    for (char c : host)
        fits = fits && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == '_');
    if (!fits)
        return base::Error(
            base::format("в адресе %q недопустимые знаки: нужны латинские буквы, цифры, точки и "
                         "дефисы, %s",
                         std::string(host), kExample));
    return {};
}

// "http://…", "socket://…" or a printer ID such as "tcp:10.0.0.5".
bool hasScheme(std::string_view text) {
    if (text.find("://") != std::string_view::npos) return true;
    const std::string lower = base::asciiLower(text);
    for (const char* scheme : {"tcp:", "socket:", "ipp:", "ipps:", "lpd:", "http:", "https:"}) {
        std::string_view s = scheme;
        if (lower.starts_with(s) && !isDigits(std::string_view(lower).substr(s.size()))) return true;
    }
    return false;
}

// The port is written back from its number, so the entry carries no leading zeros. The host may be
// a bracketed IPv6 address.
base::Result<std::string> withPort(std::string host, std::string_view port) {
    auto number = parsePort(port);
    if (!number) return std::unexpected(number.error());
    return host + ":" + std::to_string(*number);
}

}  // namespace

base::Result<std::string> parseAddress(std::string_view typed) {
    const std::string_view text = base::trimSpace(typed);
    if (text.empty())
        return std::unexpected(base::Error(base::format("адрес принтера пустой: нужен адрес, %s", kExample)));
    // Where char is signed, bytes of UTF-8 letters are negative and would pass for control
    // characters without the cast.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::unexpected(
                base::Error("в адресе принтера управляющий символ: наберите адрес заново"));
    for (char c : text)
        if (c == ' ' || c == '\t')
            return std::unexpected(base::Error("в адресе принтера не должно быть пробелов"));
    if (hasScheme(text))
        return std::unexpected(base::Error(
            base::format("нужен только адрес и порт, без «tcp:», «http://» и подобного, %s", kExample)));

    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || !isIPv6(text.substr(1, close - 1)))
            return std::unexpected(base::Error(base::format(
                "IPv6-адрес пишется в квадратных скобках, например [fe80::1] или [fe80::1]:9100; не понял %q",
                std::string(text))));
        const std::string host(text.substr(0, close + 1));
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty()) return host + ":9100";  // printing finds no port in a bracketed address
        if (rest.front() != ':')
            return std::unexpected(
                base::Error(base::format("после «]» ждал «:» и порт, а не %q", std::string(rest))));
        return withPort(host, rest.substr(1));
    }

    const size_t colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':'));
    // No port is added here; the entry stays as typed, and samePrinter fills in the default when
    // comparing.
    if (colons == 0) {
        if (base::Error e = checkHost(text)) return std::unexpected(e);
        return std::string(text);
    }
    if (colons == 1) {
        const size_t colon = text.find(':');
        if (base::Error e = checkHost(text.substr(0, colon))) return std::unexpected(e);
        return withPort(std::string(text.substr(0, colon)), text.substr(colon + 1));
    }
    // Several colons: an IPv6 address. Whether its last group is a port
    // cannot be told, so a port there needs the brackets.
    const size_t last = text.rfind(':');
    const std::string_view head = text.substr(0, last), tail = text.substr(last + 1);
    // "fe80::1:9100" is a valid IPv6 address as a whole, but its head fe80::1 is valid too and the
    // tail is all digits, so it is refused as ambiguous. For "2001:db8::5" the head is
    // "2001:db8:", which is not an address, so the text is accepted and bracketed.
    const bool portMayFollow = isIPv6(head) && isDigits(tail);
    if (portMayFollow)
        return std::unexpected(
            base::Error(base::format("IPv6-адрес с портом пишется в квадратных скобках: [%s]:%s",
                                     std::string(head), std::string(tail))));
    if (isIPv6(text)) return "[" + std::string(text) + "]:9100";
    return std::unexpected(
        base::Error(base::format("не понял адрес %q: нужен адрес, %s", std::string(text), kExample)));
}

// Letter case is folded after the port is filled in, and surrounding blanks are ignored, so list
// entries edited by hand compare as well.
bool samePrinter(std::string_view a, std::string_view b) {
    return base::asciiLower(printers::withDefaultPort(base::trimSpace(a))) ==
           base::asciiLower(printers::withDefaultPort(base::trimSpace(b)));
}

}  // namespace network
