#include "download/fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "base/encoding.h"
#include "base/files.h"
#include "base/format.h"
#include "base/http.h"
#include "base/spawn.h"
#include "core/build_settings.h"

namespace download {
namespace {

// Shared with the watchdog task, which may outlive the call by one tick.
struct Progress {
    std::atomic<int64_t> count{0};
    std::atomic<bool> cancel{false};
    base::Waker done;
};

void watchStall(const std::shared_ptr<Progress>& p) {
    base::spawn([p] {
        // Quiet time is read from the clock, not counted in ticks: a scaled
        // test clock shrinks the ticks but leaves a slow peer its full minute.
        int64_t last = -1;
        base::TimePoint since = base::now();
        while (!p->done.waitFor(kStallTick)) {
            int64_t seen = p->count.load();
            if (seen != last) {
                last = seen;
                since = base::now();
            } else if (base::now() - since > kStallLimit) {
                p->cancel = true;
                return;
            }
        }
    });
}

// The partial file is opened as itself, never through a link planted in its
// place: the server's bytes must not land in, or empty, a file elsewhere.
base::Result<int> openPartial(const std::string& path, int flags) {
    return base::openRegular(path, flags, 0600, base::Links::refuse);
}

// 0 when missing or not a regular file (whose open then refuses it).
int64_t fileLength(const std::string& path) {
    auto fd = openPartial(path, O_RDONLY);
    if (!fd) return 0;
    struct stat st {};
    const int64_t length = ::fstat(*fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    ::close(*fd);
    return length;
}

// Emptied in place: the file's lock, if a caller holds one, stays valid.
void empty(const std::string& path) {
    auto fd = openPartial(path, O_WRONLY);
    if (fd && ::ftruncate(*fd, 0) == 0) {
        ::close(*fd);
        return;
    }
    if (fd) ::close(*fd);
    ::unlink(path.c_str());
}

// The file side of one download: opened once the status is known.
struct Target {
    Target(const std::string& p, int64_t h) : path(p), have(h) {}
    const std::string& path;
    int64_t have;
    int fd = -1;
    int64_t copied = 0;
    int64_t room = 0;     // one more than still missing, so an over-long body shows
    base::Error refused;  // the status, or the file would not open
    base::Error writeError;
    bool statusKnown = false;

    bool open(int status, int64_t size) {
        statusKnown = true;
        int flags = O_WRONLY | O_CREAT;
        if (status == 206 && have > 0) {
            flags |= O_APPEND;
        } else if (status == 200) {
            flags |= O_TRUNC;
            have = 0;
        } else if (status == 416) {
            ::unlink(path.c_str());
            refused = base::Error("сервер не узнал начатый файл, начну заново");
            return false;
        } else {
            refused = base::errorf("HTTP %d", status);
            return false;
        }
        auto opened = openPartial(path, flags);
        if (!opened) {
            refused = opened.error();
            return false;
        }
        fd = *opened;
        room = size - have + 1;
        return true;
    }

    // False once the body is longer than expected or the disk fails.
    bool write(const char* data, size_t size) {
        bool over = static_cast<int64_t>(size) > room - copied;
        if (over) size = static_cast<size_t>(room - copied);
        for (size_t done = 0; done < size;) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                writeError = base::sysError("write", path);
                return false;
            }
            done += static_cast<size_t>(n);
        }
        copied += static_cast<int64_t>(size);
        return !over;
    }

    void finish() {
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
        fd = -1;
        have += copied;
    }
};

base::HttpRequest downloadRequest(const std::string& url, int64_t have, int64_t size, const Progress& p) {
    base::HttpRequest req;
    req.method = "GET";
    req.url = url;
    req.headers = {"User-Agent: Tolvane/" + std::string(core::kVersion), "Accept-Encoding: identity"};
    if (have > 0) req.headers.push_back(base::format("Range: bytes=%d-", have));
    req.maxBytes = static_cast<size_t>(size + 1);  // the file side cuts once the status is known
    req.timeout = base::Duration::zero();          // the watchdog takes its place
    req.connectTimeout = std::chrono::seconds(15);
    req.headerTimeout = std::chrono::seconds(30);
    req.idleConnectionAge = std::chrono::seconds(30);
    req.cancel = &p.cancel;
    // The URL is not signed: nothing but the web, and no way back to file://.
    req.httpOnly = true;
    req.maxRedirects = 10;
    req.decodeContent = false;
    return req;
}

}  // namespace

base::Error fetchResume(const std::string& url, const std::string& path, int64_t size) {
    int64_t have = fileLength(path);
    if (have > size) {
        empty(path);
        have = 0;
    }
    if (have == size && size > 0) return {};

    auto progress = std::make_shared<Progress>();
    Target target{path, have};
    base::HttpRequest req = downloadRequest(url, have, size, *progress);
    req.onStatus = [&target, size](int status) { return target.open(status, size); };
    req.sink = [&target, &progress](const char* data, size_t n) {
        bool more = target.write(data, n);
        progress->count = target.copied;
        return more;
    };

    watchStall(progress);
    auto answer = base::httpSend(req);
    progress->done.notify();
    target.finish();

    if (target.refused) return target.refused;
    // No status yet: the request itself failed (connection, TLS, URL).
    if (!answer && !target.statusKnown) return answer.error();
    int64_t got = target.have;
    if (got > size) {
        ::unlink(path.c_str());
        return base::errorf("файл больше ожидаемого (%d байт)", size);
    }
    base::Error copyError = target.writeError ? target.writeError : (answer ? base::Error() : answer.error());
    if (!copyError) {
        if (got == size) return {};
        return base::errorf("пришло %d из %d байт", got, size);
    }
    if (progress->cancel) return base::errorf("загрузка встала на %d из %d байт, докачаю", got, size);
    return base::errorf("оборвалось на %d из %d байт: %w", got, size, copyError);
}

base::Result<std::string> fileSHA256(const std::string& path) {
    auto opened = openPartial(path, O_RDONLY);
    if (!opened) return base::fail(opened.error());
    const int fd = *opened;
    base::Sha256 h;
    std::string buf(1 << 16, '\0');
    while (true) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            auto err = base::sysError("read", path);
            ::close(fd);
            return base::fail(err);
        }
        if (n == 0) break;
        h.update(std::string_view(buf.data(), static_cast<size_t>(n)));
    }
    ::close(fd);
    return base::hexEncode(h.digest());
}

}  // namespace download
