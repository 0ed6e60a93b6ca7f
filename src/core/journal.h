// The print journal ("printed.log": IDs of server jobs already printed, so a
// job handed out again is not printed twice) and the print history
// ("prints.jsonl": one JSON record per attempt). Both are trimmed before
// every append. The journal is used under the print lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace core {

// One line of the print history; empty and zero fields are left out of the
// line, except at, kind and ok.
struct printEntry {
    std::string At;    // filled in when written, if empty
    std::string Kind;  // "job" or "drop"
    std::string Mode, File, Type;
    int64_t Pages = 0;
    std::vector<std::string> Sizes;
    std::string Roll, Protocol, ProtocolFrom;
    int64_t DPI = 0;
    bool Flip = false;
    std::string Printer, Job;
    int64_t Bytes = 0;
    bool OK = false;
    std::string Error, Warn, Status;
    int64_t Ms = 0;
};

base::OrderedJson toJson(const printEntry& e);

// Whether the journal has a line for the job ID. An unreadable journal
// answers no: printing again is preferred to losing a job.
bool journalHas(std::string_view jobID);
// Appends "ID time" and flushes it to disk before returning.
base::Error journalAdd(std::string_view jobID);

// Appends the record; failures are logged, never returned.
void historyAdd(printEntry record);
// The last n well-formed records, oldest first, as their raw JSON text.
std::vector<std::string> historyTail(size_t n);

}  // namespace core
