#include "app/flips.h"

#include "base/files.h"
#include "base/json.h"
#include "core/data_dir.h"
#include "core/own_files.h"

namespace app {

std::string flipsPath() { return core::dataFile("flip.json"); }

void saveFlips(const FlipTable& flips) {
    base::OrderedJson j = base::OrderedJson::object();
    for (const auto& [id, flip] : flips) j[id] = flip;
    const std::string json = base::writeJson(j);
    // The job loop and the set-up actions may both save; the comparison with
    // the file on disk must see the other's write.
    const std::string path = flipsPath();
    auto lock = base::lockFile(path);
    if (auto old = core::readOwnFile(path); old && *old == json) return;
    if (base::mkdirAll(core::appDir(), 0700)) return;
    (void)base::writeFileAtomic(path, json, 0600);
}

FlipTable loadFlips() {
    FlipTable flips;
    if (auto text = core::readOwnFile(flipsPath())) (void)base::decodeText(*text, flips);
    return flips;
}

}  // namespace app
