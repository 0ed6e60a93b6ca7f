#include "update/untar.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "base/files.h"
#include "base/format.h"

namespace update {
namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

base::Error archiveError(archive* a) {
    const char* why = archive_error_string(a);
    return base::Error(why ? why : "archive error");
}

// The entry's name once cleaned, or "" when it is to be refused.
std::string acceptedName(std::string_view stored) {
    std::string_view name = stored;
    if (name.size() > 1 && name.starts_with("./")) name.remove_prefix(2);
    std::string clean = cleanPath(name);
    if (clean == ".") return clean;
    bool inside = clean == "Tolvane.app" || clean.starts_with("Tolvane.app/");
    return inside && clean.find("..") == std::string::npos ? clean : "";
}

bool linkLeaves(const char* target) {
    std::string_view t = target ? target : "";
    return t.starts_with('/') || t.find("..") != std::string_view::npos;
}

base::Error copyData(archive* in, archive* out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        int rc = archive_read_data_block(in, &block, &size, &offset);
        if (rc == ARCHIVE_EOF) return {};
        if (rc != ARCHIVE_OK) return archiveError(in);
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return archiveError(out);
    }
}

base::Error writeEntry(archive* in, archive* out, archive_entry* e, const std::string& target) {
    archive_entry_set_pathname(e, target.c_str());
    if (archive_entry_filetype(e) == AE_IFREG)
        archive_entry_set_perm(e, (archive_entry_perm(e) & 0755) | 0600);
    if (archive_entry_filetype(e) == AE_IFDIR) archive_entry_set_perm(e, 0755);
    if (archive_write_header(out, e) != ARCHIVE_OK) return archiveError(out);
    if (archive_entry_filetype(e) == AE_IFREG && archive_entry_size(e) > 0)
        if (auto err = copyData(in, out)) return err;
    if (archive_write_finish_entry(out) != ARCHIVE_OK) return archiveError(out);
    return {};
}

bool wanted(archive_entry* e) {
    if (archive_entry_hardlink(e)) return false;  // a hard link's type reads as a regular file
    auto type = archive_entry_filetype(e);
    return type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

Writer diskWriter() {
    Writer out(archive_write_disk_new(), archive_write_free);
    // Modes are masked per entry; owners, ACLs, attributes and flags are
    // never restored from a download.
    archive_write_disk_set_options(
        out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    return out;
}

}  // namespace

std::string cleanPath(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path.starts_with('/');
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out.empty() ? "." : out;
}

base::Error untar(const std::string& archivePath, const std::string& dest) {
    Reader in(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return archiveError(in.get());
    Writer out = diskWriter();
    while (true) {
        archive_entry* e = nullptr;
        int rc = archive_read_next_header(in.get(), &e);
        if (rc == ARCHIVE_EOF) return {};
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return archiveError(in.get());
        std::string stored = archive_entry_pathname(e) ? archive_entry_pathname(e) : "";
        std::string name = acceptedName(stored);
        if (name == ".") continue;
        if (name.empty()) return base::errorf("лишний путь в архиве: %q", stored);
        if (!wanted(e)) continue;
        if (archive_entry_filetype(e) == AE_IFLNK && linkLeaves(archive_entry_symlink(e)))
            return base::errorf("ссылка наружу в архиве: %q", stored);
        if (auto err = writeEntry(in.get(), out.get(), e, base::joinPath(dest, name))) return err;
    }
}

}  // namespace update
