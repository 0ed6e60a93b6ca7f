// Parsers of lpstat and lp output, which runTool gets in the C locale.
#include "base/strings.h"
#include "printers/cups.h"

namespace printers {
namespace {

// Without a blank, find_first_of gives npos and the whole trimmed line is the field; an empty line
// gives an empty field. The result points into the caller's line.
std::string_view firstField(std::string_view line) {
    line = base::trimSpace(line);
    return line.substr(0, line.find_first_of(" \t"));
}

}  // namespace

std::vector<std::string> parseQueues(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& line : base::split(text, "\n")) {
        // Trimming also drops the carriage return of a CRLF line.
        std::string_view name = base::trimSpace(line);
        if (!name.empty()) out.emplace_back(name);
    }
    return out;
}

std::map<std::string, std::string> parseDevices(std::string_view text) {
    constexpr std::string_view kPrefix = "device for ";
    std::map<std::string, std::string> out;
    for (const auto& line : base::split(text, "\n")) {
        std::string_view l = base::trimSpace(line);
        if (!l.starts_with(kPrefix)) continue;
        l.remove_prefix(kPrefix.size());
        size_t sep = l.find(": ");
        if (sep == std::string_view::npos) continue;
        out[std::string(l.substr(0, sep))] = std::string(base::trimSpace(l.substr(sep + 2)));
    }
    return out;
}

bool isFaxQueue(std::string_view queue, std::string_view deviceURI) {
    // The name counts by its ending and the URI by its beginning, both in any case, so a queue
    // called Faxes_Label is kept.
    return base::asciiLower(queue).ends_with("_fax") || base::asciiLower(deviceURI).starts_with("fax");
}

std::map<std::string, std::string> parseDescriptions(std::string_view text) {
    constexpr std::string_view kPrinter = "printer ", kDescription = "Description: ";
    std::map<std::string, std::string> out;
    // The queue of the last header line, to which the indented lines below it belong; while it is
    // empty, a description is dropped.
    std::string queue;
    for (const auto& line : base::split(text, "\n")) {
        std::string_view l = line;
        // Tested before trimming, so an indented line that starts with "printer " is not taken for
        // a new header.
        if (l.starts_with(kPrinter)) {
            l.remove_prefix(kPrinter.size());
            queue = std::string(l.substr(0, l.find(' ')));
            continue;
        }
        l = base::trimSpace(l);
        if (!l.starts_with(kDescription)) continue;
        std::string_view description = base::trimSpace(l.substr(kDescription.size()));
        // A later description replaces an earlier one, but an empty one does not wipe it.
        if (!queue.empty() && !description.empty()) out["cups:" + queue] = std::string(description);
    }
    return out;
}

QueueState printerState(std::string_view text) {
    QueueState state;
    for (const auto& line : base::split(text, "\n")) {
        std::string_view l = line;
        if (l.starts_with("printer ")) {
            // Only the words before " since " count: "printer A disabled since x" is cut to
            // "printer A disabled". Each header sets the flag anew, so the last one decides, while
            // reasons add up over the whole text.
            state.stopped = l.substr(0, l.find(" since ")).ends_with(" disabled");
            continue;
        }
        if (!l.starts_with(' ') && !l.starts_with('\t')) continue;
        std::string_view reason = base::trimSpace(l);
        // Takes off a single full stop: "Out of paper.." keeps one, and a lone "." becomes empty
        // and is skipped.
        if (reason.ends_with('.')) reason.remove_suffix(1);
        if (reason.empty()) continue;
        if (!state.reasons.empty()) state.reasons += "; ";
        state.reasons += reason;
    }
    return state;
}

std::string parseRequestID(std::string_view text) {
    constexpr std::string_view kMark = "request id is ";
    size_t at = text.find(kMark);
    if (at == std::string_view::npos) return "";
    std::string_view rest = base::trimSpace(text.substr(at + kMark.size()));
    // The id ends at the first blank, so "Label_58-17 (1 file(s))" gives Label_58-17.
    return std::string(rest.substr(0, rest.find(' ')));
}

bool jobPending(std::string_view text, std::string_view requestID) {
    for (const auto& line : base::split(text, "\n"))
        if (firstField(line) == requestID) return true;
    return false;
}

bool plausibleQueueName(std::string_view queue) {
    if (queue.empty() || queue.starts_with('-')) return false;
    // With a signed char, the bytes of non-ASCII letters would be negative, hence below the blank,
    // and such names would be refused.
    for (unsigned char c : queue)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

}  // namespace printers
