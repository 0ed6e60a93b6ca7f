/*
 * Packs the diagnostics report into a zip held in memory and can write it to a folder under a name
 * stamped with the local time. saveDiagZip builds the report and passes it to diagZip, which
 * gathers named byte strings and hands them to zt_archive_zip. The archive comes back through
 * appendTo, and only a complete one goes to disk.
 */
#include "support/diag_zip.h"

#include <ctime>
#include <limits>
#include <vector>

#include "base/files.h"
#include "base/log.h"
#include "native/bridge.h"

namespace support {
namespace {

void appendTo(void* out, const uint8_t* data, int32_t len) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
}

// The last path element, with backslashes also taken as separators.
std::string labelName(const std::string& name) {
    // Both /tmp/a.pdf and C:\tmp\a.pdf give label-a.pdf; a name that is empty or ends in a
    // separator gives label-label.
    const size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return "label-" + (last.empty() ? std::string("label") : last);
}

}  // namespace

base::Result<std::string> diagZip(const diagReport& d, base::TimePoint at) {
    const std::string report = base::writeJsonIndented(d.report, " ");
    // The entries point at report and at strings inside d, so no file bytes are copied here and
    // both must outlive the zip call.
    std::vector<std::pair<std::string, const std::string*>> named = {{"report.json", &report}};
    if (!d.doctor.empty()) named.emplace_back("doctor.json", &d.doctor);
    if (!d.fileBytes.empty()) named.emplace_back(labelName(d.fileName), &d.fileBytes);
    // named must be complete by now: files keeps c_str() pointers into its strings, which a later
    // emplace_back could move.
    std::vector<zt_archive_file> files;
    for (const auto& [name, bytes] : named) {
        // Sizes are handed over as int32_t, so 2147483647 bytes is the largest entry; the check
        // has to come before the narrowing cast.
        if (bytes->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return base::fail("zip: " + name + " больше 2 ГБ");
        files.push_back({name.c_str(), reinterpret_cast<const uint8_t*>(bytes->data()),
                         static_cast<int32_t>(bytes->size())});
    }
    std::string out;
    char err[512];
    if (!zt_archive_zip(files.data(), static_cast<int32_t>(files.size()), base::Clock::to_time_t(at),
                        appendTo, &out, err, sizeof err))
        return base::fail(std::string("zip: ") + err);
    return out;
}

std::string diagZipName(base::TimePoint at) {
    const std::time_t secs = base::Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&secs, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string("Tolvane разбор печати ") + stamp + ".zip";
}

base::Result<std::string> saveDiagZip(const core::Config& cfg, const PrinterList& printers,
                                      const std::vector<std::string>& features, const std::string& folder,
                                      base::TimePoint at, const std::string& doctor) {
    // The zip is built before the folder is made, so a failed build leaves nothing on disk.
    auto bytes = diagZip(buildDiag(cfg, printers, features, doctor), at);
    if (!bytes) return base::fail(bytes.error());
    if (auto e = base::mkdirAll(folder, 0700)) return base::fail(e);
    const std::string path = base::joinPath(folder, diagZipName(at));
    if (auto e = base::writeFileAtomic(path, *bytes, 0600)) return base::fail(e);
    base::logf("разбор печати без привязки: %s", path);
    return path;
}

}  // namespace support
