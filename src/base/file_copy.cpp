/*
 * Takes a snapshot of a regular file by having the kernel copy it into a nameless file and mapping
 * that read-only. of() tries the temporary folder, then a memory file, and falls back to readFile
 * when neither can be opened or sendfile fails. Local Fd owners close both descriptors on an early
 * return; on success the copy's own passes to the FileCopy, which unmaps and closes it.
 */
#include "base/file_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "base/files.h"

namespace base {
namespace {

// Owns one descriptor; release hands it on and leaves -1, which the destructor skips.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

const char* tempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// A file on a disk gives back what was read of it under memory pressure; a
// memory file's pages stay shared memory for as long as the copy lives.
int copyFile() {
    const int fd = ::open(tempFolder(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : ::memfd_create("file-copy", MFD_CLOEXEC);
}

// Bytes copied into the copy's file, at most limit + 1; -1 when the kernel
// cannot copy this way.
ssize_t copyInto(int to, int from, size_t limit) {
    size_t total = 0;
    while (total <= limit) {
        // One byte past the limit is enough to tell an oversized file: with limit 1000 a larger
        // file stops at 1001.
        ssize_t n = ::sendfile(to, from, nullptr, limit + 1 - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

}  // namespace

Result<FileCopy> FileCopy::of(const std::string& path, size_t limit) {
    auto opened = openRegular(path, O_RDONLY | O_CLOEXEC);
    if (!opened) return fail(opened.error());
    Fd file(*opened);
    Fd memory(copyFile());
    const ssize_t copied = memory.get() < 0 ? -1 : copyInto(memory.get(), file.get(), limit);
    FileCopy copy;
    if (copied < 0) {
        // Reads from the path afresh, as part of the file may already have been copied.
        auto read = readFile(path, limit);
        if (!read) return fail(read.error());
        copy.m_read = std::move(*read);
        return copy;
    }
    if (static_cast<size_t>(copied) > limit) return fail(kFileTooLarge);
    // mmap refuses a length of 0, so an empty file stays unmapped and bytes() gives the empty
    // m_read.
    if (copied > 0) {
        void* map = ::mmap(nullptr, static_cast<size_t>(copied), PROT_READ, MAP_PRIVATE, memory.get(), 0);
        if (map == MAP_FAILED) return fail(sysError("mmap", path));
        copy.m_map = static_cast<const char*>(map);
        copy.m_size = static_cast<size_t>(copied);
    }
    copy.m_fd = memory.release();
    return copy;
}

FileCopy::~FileCopy() {
    if (m_map) ::munmap(const_cast<char*>(m_map), m_size);
    if (m_fd >= 0) ::close(m_fd);
}

FileCopy::FileCopy(FileCopy&& o) noexcept
    : m_map(std::exchange(o.m_map, nullptr)),
      m_size(std::exchange(o.m_size, 0)),
      m_fd(std::exchange(o.m_fd, -1)),
      m_read(std::move(o.m_read)) {}

// Swapping leaves the old mapping and descriptor to o, whose destructor frees them.
FileCopy& FileCopy::operator=(FileCopy&& o) noexcept {
    std::swap(m_map, o.m_map);
    std::swap(m_size, o.m_size);
    std::swap(m_fd, o.m_fd);
    std::swap(m_read, o.m_read);
    return *this;
}

}  // namespace base
