// The sending side of the second-instance signal: postShow and postFiles
// (zt_post_show, zt_post_files), on the caller's thread, without any interface object.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <QStringList>

#include "native/qt/second_instance.h"
#include "native/qt/window_functions.h"

namespace ztqt {

namespace {

constexpr int kAnswerTimeoutMs = 3000;

bool sendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

bool answeredOk(int fd, int timeoutMs) {
    char answer[3];
    size_t got = 0;
    while (got < sizeof answer) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, timeoutMs) <= 0) return false;
        ssize_t n = read(fd, answer + got, sizeof answer - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return std::memcmp(answer, "ok\n", 3) == 0;
}

// Paths a second process was given are relative to its own working folder.
QStringList absolutePaths(const QString& joined) {
    QStringList out;
    for (const QString& piece : joined.split('\n', Qt::SkipEmptyParts)) {
        std::error_code error;
        auto path = std::filesystem::absolute(piece.toStdString(), error);
        if (!error) out << QString::fromStdString(path.lexically_normal().string());
    }
    return out;
}

bool post(const std::string& message) {
    std::string path = instanceSocketPath();
    if (path.empty()) return false;
    return sendInstanceMessage(path.c_str(), message.data(), message.size(), kAnswerTimeoutMs);
}

}  // namespace

bool sendInstanceMessage(const char* path, const char* message, size_t length, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    size_t pathLength = std::strlen(path);
    if (pathLength >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path, pathLength + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              sendAll(fd, message, length) && answeredOk(fd, timeoutMs);
    close(fd);
    return ok;
}

void postShow() { post(showMessage()); }

int32_t postFiles(const char* paths) {
    QStringList list = absolutePaths(QString::fromUtf8(paths ? paths : ""));
    return post(openMessage(list)) ? 1 : 0;
}

}  // namespace ztqt
