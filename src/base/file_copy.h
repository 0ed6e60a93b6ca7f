// A private copy of a regular file, kept in a nameless file in the system's
// temporary folder and mapped read-only: its pages come into the process only
// as they are read, so a reader of a large file's head does not hold the
// rest, and what was read stays reclaimable page cache where that folder is
// on a disk. Later changes to the file (or its truncation) do not reach the
// copy.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

class FileCopy {
public:
    // Refused past limit bytes with kFileTooLarge, like readFile. Where the
    // temporary folder takes no nameless files the copy goes into an
    // anonymous memory file, and without those it is read into the process.
    static Result<FileCopy> of(const std::string& path, size_t limit);

    FileCopy() = default;
    ~FileCopy();
    FileCopy(FileCopy&& o) noexcept;
    FileCopy& operator=(FileCopy&& o) noexcept;
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    std::string_view bytes() const {
        return m_map ? std::string_view(m_map, m_size) : std::string_view(m_read);
    }
    // The copy's file, open while the copy lives, for reading at offsets
    // (pread); -1 when the copy was read into the process.
    int fd() const { return m_fd; }

private:
    const char* m_map = nullptr;
    size_t m_size = 0;
    int m_fd = -1;
    std::string m_read;
};

}  // namespace base
