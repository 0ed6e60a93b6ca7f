// The sending side of the second-instance signal: postShow and postFiles
// (zt_post_show, zt_post_files), on the caller's thread, without any interface object.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <QFileInfo>
#include <QStringList>

#include "native/qt/desktop_notify.h"
#include "native/qt/second_instance.h"
#include "native/qt/window_functions.h"

namespace ztqt {

namespace {

constexpr int kAnswerTimeoutMs = 3000;
constexpr int kRetryPauseMs = 250;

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

// Process-level tests shrink the waits as they do the core's (base/clock.h).
int scaled(int ms) {
    const char* value = std::getenv("ZENTREL_TEST_TIMESCALE");
    long scale = value ? std::strtol(value, nullptr, 10) : 1;
    return scale > 1 ? int(ms / scale) : ms;
}

HandOver realHandOver() {
    HandOver how;
    how.answerMs = scaled(how.answerMs);
    how.graceMs = scaled(how.graceMs);
    how.budgetMs = scaled(how.budgetMs);
    how.pause = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(scaled(kRetryPauseMs))); };
    return how;
}

void tellNotPrinted(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << "«" + QFileInfo(path).fileName() + "»";
    notifyDesktop("Tolvane не напечатал файлы",
                  "Tolvane уже запущен, но не ответил, поэтому не напечатаны: " + names.join(", ") +
                      ". Откройте окно Tolvane и перетащите файлы в него.");
}

bool post(const std::string& message) {
    std::string path = instanceSocketPath();
    if (path.empty()) return false;
    return sendInstanceMessage(path.c_str(), message.data(), message.size(), kAnswerTimeoutMs);
}

}  // namespace

Delivery deliverInstanceMessage(const char* path, const char* message, size_t length, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    size_t pathLength = std::strlen(path);
    if (pathLength >= sizeof address.sun_path) return Delivery::notListening;
    std::memcpy(address.sun_path, path, pathLength + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Delivery::notListening;
    Delivery outcome = Delivery::notListening;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        outcome =
            sendAll(fd, message, length) && answeredOk(fd, timeoutMs) ? Delivery::taken : Delivery::noAnswer;
    close(fd);
    return outcome;
}

bool sendInstanceMessage(const char* path, const char* message, size_t length, int timeoutMs) {
    return deliverInstanceMessage(path, message, length, timeoutMs) == Delivery::taken;
}

// Each try carries the time by which it waits for the answer; the instance
// drops a message read later, so a try given up on never prints after all,
// and the next try cannot print the files a second time.
bool handOverFiles(const std::string& path, const QStringList& absolutePaths, const HandOver& how) {
    if (path.empty()) return false;
    int64_t start = monotonicMs();
    for (int attempt = 0;; ++attempt) {
        std::string message = openMessage(absolutePaths, monotonicMs() + how.answerMs);
        Delivery outcome =
            deliverInstanceMessage(path.c_str(), message.data(), message.size(), how.answerMs + how.graceMs);
        if (outcome == Delivery::taken) return true;
        if (monotonicMs() - start >= how.budgetMs) return false;
        if (how.pause) how.pause(attempt);
    }
}

void postShow() { post(showMessage()); }

int32_t postFiles(const char* paths) {
    QStringList list = absolutePaths(QString::fromUtf8(paths ? paths : ""));
    if (handOverFiles(instanceSocketPath(), list, realHandOver())) return 1;
    tellNotPrinted(list);
    return 0;
}

}  // namespace ztqt
