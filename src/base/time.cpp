#include "base/time.h"

#include <cstdio>
#include <ctime>

#include "base/format.h"

namespace base {

std::string rfc3339Local(TimePoint t) {
    std::time_t secs = Clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    long offset = local.tm_gmtoff;
    if (offset == 0) return std::string(buf) + "Z";
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) offset = -offset;
    return format("%s%c%02d:%02d", buf, static_cast<int>(sign), offset / 3600, offset % 3600 / 60);
}

Result<TimePoint> parseRfc3339(std::string_view text) {
    int y, mo, d, h, mi, s, n = 0;
    std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 || n != 19)
        return fail(format("parsing time %q: bad format", text));
    std::string_view rest = text.substr(19);
    int64_t nanos = 0;
    if (!rest.empty() && rest[0] == '.') {
        size_t k = 1;
        int64_t scale = 100'000'000;
        for (; k < rest.size() && rest[k] >= '0' && rest[k] <= '9'; ++k, scale /= 10)
            nanos += (rest[k] - '0') * scale;
        rest.remove_prefix(k);
    }
    long offset = 0;
    if (rest == "Z" || rest == "z") {
        offset = 0;
    } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
        int oh = 0, om = 0;
        if (std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &oh, &om) != 2)
            return fail(format("parsing time %q: bad zone", text));
        offset = (oh * 3600 + om * 60) * (rest[0] == '-' ? -1 : 1);
    } else {
        return fail(format("parsing time %q: bad zone", text));
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    std::time_t utc = timegm(&tm);
    return Clock::from_time_t(utc - offset) +
           std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanos));
}

int64_t unixSeconds(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

namespace {

// Go's fmtFrac / fmtInt of time.Duration.String.
std::string fraction(uint64_t v, int prec, uint64_t& rest) {
    std::string digits;
    bool print = false;
    for (int i = 0; i < prec; ++i) {
        int digit = static_cast<int>(v % 10);
        print = print || digit != 0;
        if (print) digits.insert(digits.begin(), static_cast<char>('0' + digit));
        v /= 10;
    }
    if (print) digits.insert(digits.begin(), '.');
    rest = v;
    return digits;
}

}  // namespace

std::string formatDuration(Duration d) {
    int64_t ns = d.count();
    bool neg = ns < 0;
    uint64_t u = neg ? 0 - static_cast<uint64_t>(ns) : static_cast<uint64_t>(ns);
    std::string out;
    if (u < 1'000'000'000) {
        if (u == 0) return "0s";
        int prec;
        std::string unit;
        if (u < 1000)
            prec = 0, unit = "ns";
        else if (u < 1'000'000)
            prec = 3, unit = "µs";
        else
            prec = 6, unit = "ms";
        uint64_t rest;
        std::string frac = fraction(u, prec, rest);
        out = std::to_string(rest) + frac + unit;
    } else {
        uint64_t rest;
        std::string frac = fraction(u, 9, rest);
        uint64_t secs = rest % 60, mins = rest / 60 % 60, hours = rest / 3600;
        out = std::to_string(secs) + frac + "s";
        if (rest >= 60) out = std::to_string(mins) + "m" + out;
        if (rest >= 3600) out = std::to_string(hours) + "h" + out;
    }
    return neg ? "-" + out : out;
}

}  // namespace base
