#include "support/diag_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <memory>

#include "base/files.h"
#include "base/log.h"

namespace support {
namespace {

la_ssize_t appendTo(archive*, void* out, const void* data, size_t size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

base::Error addEntry(archive* zip, const std::string& name, const std::string& bytes, std::time_t at) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0600);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(entry.get(), at, 0);
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK ||
        archive_write_data(zip, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
        return base::Error(std::string("zip: ") + archive_error_string(zip));
    return {};
}

// The last path element, with backslashes also taken as separators.
std::string labelName(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return "label-" + (last.empty() ? std::string("label") : last);
}

}  // namespace

base::Result<std::string> diagZip(const diagReport& d, base::TimePoint at) {
    std::string out;
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(zip.get());
    archive_write_set_options(zip.get(), "zip:compression=deflate");
    if (archive_write_open(zip.get(), &out, nullptr, appendTo, nullptr) != ARCHIVE_OK)
        return base::fail(std::string("zip: ") + archive_error_string(zip.get()));
    const std::time_t when = base::Clock::to_time_t(at);
    if (auto e = addEntry(zip.get(), "report.json", base::writeJsonIndented(d.report, " "), when))
        return base::fail(e);
    if (!d.doctor.empty())
        if (auto e = addEntry(zip.get(), "doctor.json", d.doctor, when)) return base::fail(e);
    if (!d.fileBytes.empty())
        if (auto e = addEntry(zip.get(), labelName(d.fileName), d.fileBytes, when)) return base::fail(e);
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return base::fail(std::string("zip: ") + archive_error_string(zip.get()));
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
    auto bytes = diagZip(buildDiag(cfg, printers, features, doctor), at);
    if (!bytes) return base::fail(bytes.error());
    if (auto e = base::mkdirAll(folder, 0700)) return base::fail(e);
    const std::string path = base::joinPath(folder, diagZipName(at));
    if (auto e = base::writeFileAtomic(path, *bytes, 0600)) return base::fail(e);
    base::logf("разбор печати без привязки: %s", path);
    return path;
}

}  // namespace support
