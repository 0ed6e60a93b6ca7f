// The trace that success leaves: the last label that printed (its time and
// printer) and today's count, for the paired window and the tray tooltip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "printers/titles.h"

namespace app {

struct PrintTrace;
class App;

// Counts labels printed at `at` on the printer; a new day starts at 0.
void notePrinted(PrintTrace& trace, const std::string& printerID, int labels, base::TimePoint at);
// The trace as the print history's records (raw JSON lines, oldest first)
// leave it for the local date today: a dropped file counts its pages, a
// server job one label.
PrintTrace traceFromHistory(const std::vector<std::string>& records, std::string_view today);
// Reads the print history into a's trace.
void loadPrintTrace(App& a);
// "Этикеток сегодня: 3, последняя в 14:05 на «…»."; "" before the first label.
std::string lastPrintLine(const PrintTrace& trace, const ::printers::NameTable& names, base::TimePoint now);
// The local date of a time, 2026-01-31.
std::string localDay(base::TimePoint t);

}  // namespace app
