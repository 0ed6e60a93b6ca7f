// printed.log and prints.jsonl as the print lock's holder reads them. The
// input is the journal, a zero byte, then the history; the journal's first
// line up to its first space is the ID looked up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/journal.h"
#include "data_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzzing::dataDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t cut = in.find('\0');
    std::string_view journal = in.substr(0, cut);
    std::string_view history = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
    fuzzing::writeFile("printed.log", journal);
    fuzzing::writeFile("prints.jsonl", history);
    std::string_view id = journal.substr(0, journal.find_first_of(" \n"));
    (void)core::journalHas(id);
    (void)core::journalHas("job-1");
    (void)core::historyTail(size % 64);
    return 0;
}
