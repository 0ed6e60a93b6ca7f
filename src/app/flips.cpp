#include "app/flips.h"

#include <mutex>

#include "base/files.h"
#include "base/json.h"
#include "core/data_dir.h"

namespace app {

std::string flipsPath() { return core::dataFile("flip.json"); }

void saveFlips(const FlipTable& flips) {
    base::OrderedJson j = base::OrderedJson::object();
    for (const auto& [id, flip] : flips) j[id] = flip;
    const std::string json = base::writeJson(j);
    // The job loop and the set-up actions may both save; one ".tmp" file is
    // shared, so the writes must not interleave.
    static std::mutex mu;
    std::lock_guard lock(mu);
    const std::string path = flipsPath();
    if (auto old = base::readFile(path); old && *old == json) return;
    if (base::mkdirAll(core::appDir(), 0700)) return;
    (void)base::writeFileAtomic(path, json, 0600);
}

FlipTable loadFlips() {
    FlipTable flips;
    if (auto text = base::readFile(flipsPath())) (void)base::decodeText(*text, flips);
    return flips;
}

}  // namespace app
