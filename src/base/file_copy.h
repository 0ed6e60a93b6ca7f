// A private copy of a regular file kept in an anonymous memory file and
// mapped read-only: its pages come into the process only as they are read,
// so a reader of a large file's head does not hold the rest. Later changes
// to the file (or its truncation) do not reach the copy.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

class FileCopy {
public:
    // Refused past limit bytes with kFileTooLarge, like readFile. Where the
    // system has no memory files, the copy is read into the process.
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

private:
    const char* m_map = nullptr;
    size_t m_size = 0;
    std::string m_read;
};

}  // namespace base
