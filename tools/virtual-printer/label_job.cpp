/*
 * Finds the label size and the bitmaps in the bytes of a print job. parseJob chooses the language
 * by searching for typical commands, then parseTSPL or parseZPL searches for the few commands it
 * knows and passes over the rest. Both read fields with numbers, use fits to check that the
 * announced pixel data is really there, and unpack it to one byte per dot. A bitmap command that
 * fails a check is skipped and the search goes on behind it.
 */
#include "label_job.h"

#include <charconv>
#include <cstdlib>

namespace vprinter {
namespace {

// The integers of a comma-separated field list, from `at` on; stops after `count`.
std::vector<long> numbers(std::string_view s, size_t& at, size_t count) {
    // at ends just behind the comma after the last number wanted. Spaces there are left alone, so
    // a first raw bitmap byte of 0x20 is not lost.
    std::vector<long> out;
    while (out.size() < count && at < s.size()) {
        while (at < s.size() && s[at] == ' ') ++at;
        long v = 0;
        auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), v);
        // Text that is no number, or one too large for long, ends the list early; callers notice
        // by its size.
        if (ec != std::errc()) break;
        out.push_back(v);
        at = static_cast<size_t>(end - s.data());
        while (at < s.size() && s[at] == ' ') ++at;
        if (at < s.size() && s[at] == ',') ++at;
    }
    return out;
}

// strtod needs a terminated string, so a short copy is made. It stops at the first character that
// is no part of a number: "58 mm,40 mm" gives 58, and no number gives 0.
double millimetres(std::string_view s) { return std::strtod(std::string(s.substr(0, 16)).c_str(), nullptr); }

// A SIZE in dots, 0 (no size) for one no label has: negative, not a number or
// past an int, which the cast could not hold.
int sizeDots(double mm, int dotsPerMM) {
    const double dots = mm * dotsPerMM;
    // Written as a negated range because NaN fails both comparisons and so gives 0 as well. 58 mm
    // at 8 dots is 464.
    if (!(dots >= 0 && dots <= 1'000'000)) return 0;
    return static_cast<int>(dots);
}

// Whether count items of size bytes each fit in the remaining bytes; the
// product itself could wrap.
bool fits(size_t count, size_t size, size_t remaining) { return size != 0 && count <= remaining / size; }

// TSPL: "SIZE 58 mm,40 mm" and "BITMAP x,y,bytesPerRow,height,mode,<raw rows>"; a 1 bit is white.
void parseTSPL(std::string_view s, int dotsPerMM, LabelJob& job) {
    if (size_t at = s.find("SIZE "); at != std::string_view::npos) {
        std::string_view rest = s.substr(at + 5);
        size_t comma = rest.find(',');
        job.labelWidth = sizeDots(millimetres(rest), dotsPerMM);
        if (comma != std::string_view::npos)
            job.labelHeight = sizeDots(millimetres(rest.substr(comma + 1)), dotsPerMM);
    }
    for (size_t at = s.find("BITMAP "); at != std::string_view::npos; at = s.find("BITMAP ", at)) {
        // Stepping over the keyword before the checks means a continue cannot find the same
        // command again.
        at += 7;
        auto f = numbers(s, at, 5);
        if (f.size() < 5 || f[2] <= 0 || f[3] <= 0) continue;
        const size_t rowBytes = static_cast<size_t>(f[2]), rows = static_cast<size_t>(f[3]);
        // Checked before the buffer is sized, so a header that announces more rows than the job
        // holds allocates nothing.
        if (at > s.size() || !fits(rows, rowBytes, s.size() - at)) continue;
        Bitmap b{static_cast<int>(f[0]),
                 static_cast<int>(f[1]),
                 static_cast<int>(rowBytes * 8),
                 static_cast<int>(rows),
                 {}};
        b.black.resize(static_cast<size_t>(b.width) * rows);
        // Rows are whole bytes, so i / 8 runs on across them without padding. The top bit is the
        // leftmost dot: 0x7F is one black dot and seven white ones.
        for (size_t i = 0; i < b.black.size(); ++i) {
            uint8_t byte = static_cast<uint8_t>(s[at + i / 8]);
            b.black[i] = !((byte >> (7 - i % 8)) & 1);
        }
        // Skips the pixel data, in which the bytes of "BITMAP " could occur by chance.
        at += rowBytes * rows;
        job.bitmaps.push_back(std::move(b));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The last mark starting at or before `before` counts, so a later ^PW overrides an earlier one. A
// missing mark or number gives 0, meaning no size.
long lastNumberAfter(std::string_view s, std::string_view mark, size_t before) {
    size_t at = s.rfind(mark, before);
    if (at == std::string_view::npos) return 0;
    at += mark.size();
    auto f = numbers(s, at, 2);
    return f.empty() ? 0 : f[0];
}

// ZPL: "^PW" width, "^LL" length, "^FOx,y" then "^GFA,total,total,bytesPerRow,<hex>"; a 1 bit is black.
void parseZPL(std::string_view s, LabelJob& job) {
    job.labelWidth = static_cast<int>(lastNumberAfter(s, "^PW", s.size()));
    job.labelHeight = static_cast<int>(lastNumberAfter(s, "^LL", s.size()));
    for (size_t at = s.find("^GFA,"); at != std::string_view::npos; at = s.find("^GFA,", at)) {
        // numbers moves at forward, so the command's own position is kept for the ^FO search.
        const size_t start = at;
        at += 5;
        auto f = numbers(s, at, 3);
        if (f.size() < 3 || f[1] <= 0 || f[2] <= 0) continue;
        const size_t total = static_cast<size_t>(f[1]), rowBytes = static_cast<size_t>(f[2]);
        // Each byte is two hex digits. A total of 6 with 2 bytes per row needs 12 digits and gives
        // 16 by 3 dots.
        if (at > s.size() || !fits(total, 2, s.size() - at)) continue;
        // The division drops an incomplete last row, so the loop below stays within total * 2
        // digits.
        Bitmap b{0, 0, static_cast<int>(rowBytes * 8), static_cast<int>(total / rowBytes), {}};
        // The nearest ^FO before the graphic places it; without one it stays at 0,0.
        if (size_t fo = s.rfind("^FO", start); fo != std::string_view::npos) {
            fo += 3;
            auto xy = numbers(s, fo, 2);
            if (xy.size() == 2) b.x = static_cast<int>(xy[0]), b.y = static_cast<int>(xy[1]);
        }
        b.black.resize(static_cast<size_t>(b.width) * static_cast<size_t>(b.height));
        for (size_t i = 0; i < b.black.size(); ++i) {
            // One digit holds four dots, leftmost in the high bit: 'A' is black, white, black,
            // white. A character that is no hex digit gives -1 and four white dots.
            int nibble = hexValue(s[at + i / 4]);
            b.black[i] = nibble > 0 && ((nibble >> (3 - i % 4)) & 1);
        }
        at += total * 2;
        job.bitmaps.push_back(std::move(b));
    }
}

}  // namespace

LabelJob parseJob(std::string_view bytes, int dotsPerMM) {
    LabelJob job;
    // ZPL is tested first because its label text may contain words such as "PRINT".
    if (bytes.find("^XA") != std::string_view::npos) {
        job.language = "zpl";
        parseZPL(bytes, job);
    } else if (bytes.find("SIZE ") != std::string_view::npos ||
               bytes.find("PRINT") != std::string_view::npos ||
               bytes.find("BITMAP ") != std::string_view::npos) {
        job.language = "tspl";
        parseTSPL(bytes, dotsPerMM, job);
    } else {
        job.language = "raw";
    }
    return job;
}

}  // namespace vprinter
