// Unpacking a release archive and zipping a report on libarchive. An
// unpacked entry is written only within the caller's top folder: names are
// cleaned and checked before anything is written, links may not leave the
// folder, and libarchive itself refuses ".." and writing through links.
#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clean_path.h"
#include "native/archive/archive_area.h"
#include "native/put_text.h"

namespace {

using native::putText;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive returns null when it has recorded no text, and a std::string must not be built from
// null. The result is a copy, so it outlives the handle.
std::string archiveError(archive* a) {
    const char* why = archive_error_string(a);
    return why ? why : "archive error";
}

// The entry's name once cleaned, or "" when it is to be refused.
std::string acceptedName(std::string_view stored, std::string_view top) {
    std::string_view name = stored;
    if (name.size() > 1 && name.starts_with("./")) name.remove_prefix(2);
    std::string clean = base::cleanPath(name);
    if (clean == ".") return clean;
    // The character after the prefix must be a slash, or a sibling would pass: with top "app",
    // "app/x" has '/' at index 3 and is inside, while "apple" has 'l' there and is refused.
    bool inside =
        clean == top || (clean.starts_with(top) && clean.size() > top.size() && clean[top.size()] == '/');
    // Two dots in a row are refused anywhere in the name, even in "app/a..b". The empty result
    // makes untar stop.
    return inside && clean.find("..") == std::string::npos ? clean : "";
}

// Judges the target's text alone, without resolving it: "lib/x.so" stays, while "/usr/lib" and
// even "lib/../x.so" count as leaving.
bool linkLeaves(const char* target) {
    std::string_view t = target ? target : "";
    return t.starts_with('/') || t.find("..") != std::string_view::npos;
}

// "" when every block was written, else why not.
std::string copyData(archive* in, archive* out) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (true) {
        // The block belongs to the reader and holds only until the next read, so it is written out
        // at once. Its offset goes along because a sparse entry's blocks can leave gaps.
        int rc = archive_read_data_block(in, &block, &size, &offset);
        if (rc == ARCHIVE_EOF) return "";
        if (rc != ARCHIVE_OK) return archiveError(in);
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return archiveError(out);
    }
}

// Path and mode must be set before the header is written, because the disk writer creates the
// object from them. Data follows, then the finish.
std::string writeEntry(archive* in, archive* out, archive_entry* e, const std::string& target) {
    archive_entry_set_pathname(e, target.c_str());
    // Keeps at most 0755 and always lets the owner read and write: 04777 becomes 0755, losing
    // setuid, and 0444 becomes 0644.
    if (archive_entry_filetype(e) == AE_IFREG)
        archive_entry_set_perm(e, (archive_entry_perm(e) & 0755) | 0600);
    if (archive_entry_filetype(e) == AE_IFDIR) archive_entry_set_perm(e, 0755);
    if (archive_write_header(out, e) != ARCHIVE_OK) return archiveError(out);
    if (archive_entry_filetype(e) == AE_IFREG && archive_entry_size(e) > 0)
        if (auto err = copyData(in, out); !err.empty()) return err;
    // Finishing completes the entry on disk and can still fail, so success is not reported before
    // it.
    if (archive_write_finish_entry(out) != ARCHIVE_OK) return archiveError(out);
    return "";
}

bool wanted(archive_entry* e) {
    if (archive_entry_hardlink(e)) return false;  // a hard link's type reads as a regular file
    auto type = archive_entry_filetype(e);
    return type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

// With ARCHIVE_EXTRACT_PERM the masked modes are applied as they are, not cut further by the
// process umask.
Writer diskWriter() {
    Writer out(archive_write_disk_new(), archive_write_free);
    // Modes are masked per entry; owners, ACLs, attributes and flags are
    // never restored from a download.
    archive_write_disk_set_options(
        out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    return out;
}

// Handles one entry at a time and returns at the first failure or refusal; entries written before
// that stay on disk, so the caller has to deal with a partly filled folder.
int32_t untar(const char* archivePath, const char* dest, const char* top, char* what, int32_t whatSize) {
    auto failed = [&](int32_t code, const std::string& detail) {
        putText(detail, what, whatSize);
        return code;
    };
    Reader in(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), archivePath, 1 << 16) != ARCHIVE_OK)
        return failed(ZT_ARCHIVE_FAILED, archiveError(in.get()));
    Writer out = diskWriter();
    const std::string folder = dest;
    while (true) {
        archive_entry* e = nullptr;
        int rc = archive_read_next_header(in.get(), &e);
        if (rc == ARCHIVE_EOF) return ZT_ARCHIVE_OK;
        // A warning still leaves a usable header, so only worse results end the unpacking.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return failed(ZT_ARCHIVE_FAILED, archiveError(in.get()));
        std::string stored = archive_entry_pathname(e) ? archive_entry_pathname(e) : "";
        std::string name = acceptedName(stored, top);
        // The archive's own root entry is skipped, which leaves the mode of dest alone.
        if (name == ".") continue;
        if (name.empty()) return failed(ZT_ARCHIVE_OUTSIDE, stored);
        // This comes after the name check, so an entry of a skipped type still stops the unpacking
        // when its name lies outside top.
        if (!wanted(e)) continue;
        if (archive_entry_filetype(e) == AE_IFLNK && linkLeaves(archive_entry_symlink(e)))
            return failed(ZT_ARCHIVE_LINK_OUT, stored);
        if (auto err = writeEntry(in.get(), out.get(), e, folder + "/" + name); !err.empty())
            return failed(ZT_ARCHIVE_FAILED, err);
    }
}

struct Sink {
    void (*write)(void* ctx, const uint8_t* data, int32_t len);
    void* ctx;
};

// Reports the whole piece as taken, since write has no way to signal failure; a smaller count
// would make libarchive offer the rest again.
la_ssize_t toSink(archive*, void* sink, const void* data, size_t size) {
    auto* s = static_cast<Sink*>(sink);
    s->write(s->ctx, static_cast<const uint8_t*>(data), static_cast<int32_t>(size));
    return static_cast<la_ssize_t>(size);
}

bool addEntry(archive* zip, const zt_archive_file& file, int64_t mtime) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), file.name);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0600);
    archive_entry_set_size(entry.get(), file.len);
    archive_entry_set_mtime(entry.get(), static_cast<time_t>(mtime), 0);
    // archive_write_data returns the number of bytes taken, so a short write counts as failure
    // just as an error code does.
    return archive_write_header(zip, entry.get()) == ARCHIVE_OK &&
           archive_write_data(zip, file.data, static_cast<size_t>(file.len)) == file.len;
}

int32_t zip(const zt_archive_file* files, int32_t count, int64_t mtime,
            void (*write)(void* ctx, const uint8_t* data, int32_t len), void* ctx, char* err,
            int32_t errSize) {
    // Declared before zip and so destroyed after it: libarchive keeps this address and may still
    // call toSink while the archive is being freed.
    Sink sink{write, ctx};
    std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(zip.get());
    archive_write_set_options(zip.get(), "zip:compression=deflate");
    bool ok = archive_write_open(zip.get(), &sink, nullptr, toSink, nullptr) == ARCHIVE_OK;
    for (int32_t i = 0; ok && i < count; ++i) ok = addEntry(zip.get(), files[i], mtime);
    // Closing writes the zip's central directory, without which the pieces already handed over are
    // no complete archive. On a 0 result the caller must discard them.
    ok = ok && archive_write_close(zip.get()) == ARCHIVE_OK;
    // The reason is read here, while the handle that holds it still exists.
    if (!ok) putText(archiveError(zip.get()), err, errSize);
    return ok ? 1 : 0;
}

const zt_archive_area kArea = {
    .untar = untar,
    .zip = zip,
};

}  // namespace

const zt_archive_area* native::libarchiveArea() { return &kArea; }
