/*
 * Writes gzip-compressed tar entries through libarchive and packs a folder tree with them. The
 * public add calls differ only in the arguments they pass to add, which writes one header and then
 * the content, if there is some. packBundle sorts the tree, looks at each path with lstat, picks
 * the matching call and finishes with close. After close or a move the writer holds no archive and
 * must not be used again.
 */
#include "tar_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/files.h"
#include "base/format.h"

namespace make_release {
namespace {

// The message lives in the archive handle, so this has to run before archive_write_free.
// libarchive may have no text, hence the null check.
base::Error archiveError(archive* a, std::string_view what) {
    const char* why = archive_error_string(a);
    return base::Error(base::format("%s: %s", what, why ? why : "libarchive error"));
}

}  // namespace

base::Result<TarWriter> TarWriter::create(const std::string& path) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    // No write time in the gzip header: the same tree packs to the same bytes.
    archive_write_set_filter_option(a, "gzip", "timestamp", nullptr);
    // Restricted pax keeps to plain ustar headers and adds extended ones only for entries that
    // need them, such as very long names.
    archive_write_set_format_pax_restricted(a);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        auto err = archiveError(a, path);
        archive_write_free(a);
        return base::fail(err);
    }
    return TarWriter(a);
}

// The source is left with null, so its destructor does not free the archive a second time.
TarWriter::TarWriter(TarWriter&& other) noexcept : m_archive(other.m_archive) { other.m_archive = nullptr; }

TarWriter::~TarWriter() {
    // Still set when an error return skipped close().
    if (m_archive) archive_write_free(m_archive);
}

base::Error TarWriter::add(std::string_view name, unsigned type, int mode, std::string_view content,
                           std::string_view link, bool hard) {
    archive_entry* e = archive_entry_new();
    // libarchive copies the name, so the temporary string may end here; a string_view need not be
    // null-terminated.
    archive_entry_set_pathname(e, std::string(name).c_str());
    // A hard link only names another entry's path: the type and mode arguments are ignored, and no
    // size is set.
    if (hard) {
        archive_entry_set_hardlink(e, std::string(link).c_str());
    } else {
        archive_entry_set_filetype(e, type);
        archive_entry_set_perm(e, static_cast<mode_t>(mode));
        if (type == AE_IFLNK) archive_entry_set_symlink(e, std::string(link).c_str());
        // Tar stores the size in the header, ahead of the data, so it has to be known before
        // archive_write_header.
        archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    }
    // One fixed time for each entry keeps the files' own times out of the archive.
    archive_entry_set_mtime(e, 1'767'225'600, 0);
    base::Error err;
    // A libarchive warning is not ARCHIVE_OK either, so it fails the entry too. A short data write
    // is also an error.
    if (archive_write_header(m_archive, e) != ARCHIVE_OK) {
        err = archiveError(m_archive, name);
    } else if (!content.empty() && archive_write_data(m_archive, content.data(), content.size()) !=
                                       static_cast<la_ssize_t>(content.size())) {
        err = archiveError(m_archive, name);
    }
    archive_entry_free(e);
    return err;
}

base::Error TarWriter::addFolder(std::string_view name, int mode) {
    return add(name, AE_IFDIR, mode, {}, {}, false);
}

base::Error TarWriter::addFile(std::string_view name, std::string_view content, int mode) {
    return add(name, AE_IFREG, mode, content, {}, false);
}

base::Error TarWriter::addSymlink(std::string_view name, std::string_view target) {
    return add(name, AE_IFLNK, 0777, {}, target, false);
}

base::Error TarWriter::addHardlink(std::string_view name, std::string_view target) {
    return add(name, AE_IFREG, 0644, {}, target, true);
}

base::Error TarWriter::close() {
    base::Error err;
    // Buffered output is flushed here, so a full disk may show up only now; the error text is
    // taken before the handle is freed.
    if (archive_write_close(m_archive) != ARCHIVE_OK) err = archiveError(m_archive, "close");
    archive_write_free(m_archive);
    m_archive = nullptr;
    return err;
}

namespace {

// Entries in byte order of their names, whatever order the file system lists
// them in, so the archive depends only on the tree.
base::Result<std::vector<std::filesystem::path>> sortedTree(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    std::error_code ec;
    // The iterator does not enter symbolic links to folders, so such a link is one path in the
    // list. dir itself is not listed, which is why packBundle adds the top folder itself.
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) return base::fail(base::Error(base::format("%s: %s", dir, ec.message())));
    for (; it != end; it.increment(ec)) {
        if (ec) return base::fail(base::Error(base::format("%s: %s", dir, ec.message())));
        paths.push_back(it->path().lexically_relative(dir));
    }
    // Compared as whole strings, not by path component: "a", "a.txt", "a/b", since '.' sorts
    // before '/'. A folder still comes before its contents, because its name is a prefix of
    // theirs.
    std::ranges::sort(paths, {}, [](const fs::path& p) { return p.generic_string(); });
    return paths;
}

}  // namespace

base::Error packBundle(const std::string& bundleDir, const std::string& archivePath) {
    namespace fs = std::filesystem;
    auto tree = sortedTree(bundleDir);
    if (!tree) return tree.error();
    auto tar = TarWriter::create(archivePath);
    if (!tar) return tar.error();
    if (auto err = tar->addFolder("Tolvane.app")) return err;
    for (const fs::path& relative : *tree) {
        const fs::path p = fs::path(bundleDir) / relative;
        std::string name = "Tolvane.app/" + relative.generic_string();
        struct stat st {};
        // lstat describes a link itself, where stat would describe its target and the link would
        // be packed as a copy.
        if (::lstat(p.c_str(), &st) != 0) return base::sysError("lstat", p.string());
        base::Error err;
        // Other kinds, such as sockets, match no branch and add no entry.
        if (S_ISLNK(st.st_mode)) {
            err = tar->addSymlink(name, fs::read_symlink(p).string());
        } else if (S_ISDIR(st.st_mode)) {
            // The mask drops the file type bits, which add sets separately: 040755 becomes 0755.
            err = tar->addFolder(name, st.st_mode & 07777);
        } else if (S_ISREG(st.st_mode)) {
            auto content = base::readFile(p.string());
            if (!content) return content.error();
            err = tar->addFile(name, *content, st.st_mode & 07777);
        }
        if (err) return err;
    }
    return tar->close();
}

}  // namespace make_release
