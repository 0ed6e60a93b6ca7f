// Files and folders, with errors worded as the agent logs them
// ("open /path: permission denied").
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

// "<op> <path>: <reason>" for the current errno (or the one given). A full
// disk or quota (ENOSPC, EDQUOT) stays recognisable as kNoSpace.
Error sysError(std::string_view op, std::string_view path, int err = -1);
extern const Error kNoSpace;

// Recognised by identity in the errors of openRegular, readFile and readFileTail.
extern const Error kNotRegularFile;
extern const Error kFileTooLarge;

// Whether a symbolic link as the path's last part leads to the file. The
// agent's own files refuse one like any other file that is not regular: a
// link planted in their place would have the agent write or read elsewhere.
// Links among the folders above are followed either way.
enum class Links { follow, refuse };

// Opens a regular file without waiting on it (a FIFO or device is refused,
// not waited for). The descriptor is the caller's to close.
Result<int> openRegular(const std::string& path, int flags, mode_t mode = 0600, Links links = Links::follow);
// The whole regular file, refused past limit bytes (read at most limit + 1).
Result<std::string> readFile(const std::string& path, size_t limit = SIZE_MAX - 1,
                             Links links = Links::follow);
// The last limit bytes of a regular file, starting at a whole line when cut.
Result<std::string> readFileTail(const std::string& path, size_t limit, Links links = Links::follow);
bool pathExists(const std::string& path);
bool isRegularFile(const std::string& path);
// Creates the folder and its parents with the given permission bits.
Error mkdirAll(const std::string& path, mode_t mode = 0700);
std::string joinPath(std::string_view dir, std::string_view name);
std::string dirName(std::string_view path);
std::string baseName(std::string_view path);

// The one lock of a target path, held by writeFileAtomic around each write;
// a caller that reads, changes and saves a file holds it across all three.
std::unique_lock<std::recursive_mutex> lockFile(const std::string& path);
// Writes through a temporary sibling of its own (path + "." + process ID +
// "-" + random hex + ".tmp", created exclusively with `mode`), flushes it to disk and renames it
// over path, under the path's lock: concurrent saves of one file land whole,
// one after another. The old file stays intact until the rename; a failed
// write removes its temporary file.
Error writeFileAtomic(const std::string& path, std::string_view bytes, mode_t mode = 0600);
// The same with the first size bytes of the file open as from, copied by the
// kernel (from's offset stays): a mapped copy of that file is never read in.
Error writeFileAtomicFrom(const std::string& path, int from, size_t size, mode_t mode = 0600);
// Removes from dir the temporary files of writeFileAtomic whose process no
// longer runs: what a crash between creating and renaming one leaves. With
// a prefix, only those whose names start with it (a folder of the user's).
void removeStaleTemps(const std::string& dir, std::string_view namePrefix = {});
// Renames from to to unless something already has the name to (then an
// error with EEXIST's text); where the file system cannot tell atomically,
// it looks first.
Error renameNoReplace(const std::string& from, const std::string& to);
// Reads the whole source and writes it with writeFileAtomic and 0600.
Error copyFile(const std::string& from, const std::string& to);
// Flushes a folder's entries to disk: a rename in it is durable only then.
// Errors are ignored (some file systems cannot sync a folder).
void syncFolder(const std::string& folder);

}  // namespace base
