/*
 * Listens on a Unix socket and turns a short message from a later start of the program into a Qt
 * signal. InstanceServer::listen prepares the folder, binds the socket and watches it; accept
 * checks the peer's user and gives the connection to an InstanceConnection, which gathers bytes up
 * to an empty line, answers and passes the message to dispatch. Connections are children of the
 * server and never block, so all of it runs on the event loop's thread. stop undoes listen, and
 * listen may be called again after it.
 */
#include "native/qt/second_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <QSocketNotifier>
#include <QTimer>

#include "native/qt/host.h"

namespace ztqt {

namespace {

// 1 << 20 is 1048576 bytes; a longer message ends the connection without an answer, so an endless
// one cannot fill the memory.
constexpr qsizetype kMaxMessageBytes = 1 << 20;
constexpr int kClientTimeoutMs = 5000;

// A relative value counts as unset: it would depend on the working folder, and two starts could
// then look for the socket in different places.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// The same folder as the core's data folder; the native layer does not link the core.
std::string dataFolder() {
    std::string config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = absoluteEnv("HOME");
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/Tolvane";
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". The search starts at 1 to pass the
// root slash. EEXIST is accepted even when the name is not a folder; prepareInstanceDir checks the
// last level afterwards.
bool makeFolders(const std::string& dir) {
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string part = dir.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The kernel supplies the user id, so nothing a sender writes can change it. A failed lookup
// counts as another user.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    return cred.uid == getuid();
}

}  // namespace

std::string instanceSocketDir() {
    std::string runtime = absoluteEnv("XDG_RUNTIME_DIR");
    return runtime.empty() ? dataFolder() : runtime + "/tolvane";
}

std::string instanceSocketPath() {
    std::string dir = instanceSocketDir();
    return dir.empty() ? std::string() : dir + "/instance.sock";
}

std::string prepareInstanceDir(const std::string& dir) {
    if (dir.empty()) return "нет ни XDG_RUNTIME_DIR, ни домашней папки";
    if (!makeFolders(dir)) return dir + ": " + std::strerror(errno);
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused as not a
    // folder.
    if (lstat(dir.c_str(), &info) != 0) return dir + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return dir + ": не папка";
    if (info.st_uid != getuid()) return dir + ": папка чужого пользователя";
    // 077 covers the rights of group and others: 0755 & 077 is 055, so the mode is changed, while
    // 0700 gives 0 and is left alone.
    if ((info.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return dir + ": " + std::strerror(errno);
    return {};
}

std::string showMessage() { return "show\n\n"; }

int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::string openMessage(const QStringList& absolutePaths, int64_t answerByMs) {
    std::string message = "open\nuntil " + std::to_string(answerByMs) + "\n";
    // Lines separate the paths and an empty line ends the message, so a path with a line break
    // would arrive as two, and an empty one would end the message early. Both are left out.
    for (const QString& path : absolutePaths)
        if (!path.isEmpty() && !path.contains('\n')) message += path.toStdString() + "\n";
    return message + "\n";
}

// One sender's connection: its message read as it comes, then one answer.
// Plain sockets under the event loop's notifiers, so the signal needs no Qt
// Network in an agent that uses it for nothing else.
class InstanceConnection : public QObject {
public:
    InstanceConnection(int fd, InstanceServer* server) : QObject(server), m_fd(fd), m_server(server) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &InstanceConnection::read);
        // Counts from the start of the connection, and arriving bytes do not renew it, so a slow
        // sender cannot hold the connection open.
        QTimer::singleShot(kClientTimeoutMs, this, &InstanceConnection::end);
    }
    ~InstanceConnection() override { ::close(m_fd); }

    // Called straight from accept, as the bytes may be there already, and then by the notifier. It
    // reads until nothing is waiting; a peer that closes before the empty line gets no answer and
    // its message is dropped.
    void read() {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return end();
            m_message.append(chunk, n);
            if (m_message.size() > kMaxMessageBytes) return end();
            if (m_message.endsWith("\n\n")) return answer();
        }
    }

private:
    void answer() {
        const QByteArray message = std::exchange(m_message, {});
        // Checked before the answer: with no "ok", the sender does not count late files as taken.
        if (m_server->late(message)) return end();
        static const char ok[] = "ok\n";
        while (::send(m_fd, ok, sizeof ok - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == EINTR) {
        }
        // The sender has its answer before dispatch runs, so it does not wait for whatever the
        // signals set off. end only schedules the deletion, so m_server can still be used on the
        // next line.
        end();
        m_server->dispatch(message);
    }

    void end() {
        // Stops further calls of read at once; the object itself, and with it the descriptor, goes
        // when the event loop gets to it.
        m_notifier->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    InstanceServer* m_server;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_message;
};

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() { stop(); }

void InstanceServer::stop() {
    if (m_fd < 0) return;
    // The notifier goes first, so it never watches a closed descriptor.
    delete m_listening;
    m_listening = nullptr;
    ::close(m_fd);
    m_fd = -1;
    struct stat now {};
    // The path alone cannot tell whose socket it is, as a successor binds the same one; the inode
    // number can.
    if (stat(m_path.c_str(), &now) == 0 && now.st_ino == m_inode) unlink(m_path.c_str());
}

bool InstanceServer::listen() {
    std::string path = instanceSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string problem = prepareInstanceDir(instanceSocketDir());
    // The array must also hold the closing zero, so a path exactly as long as the array is already
    // too long.
    if (problem.empty() && path.size() >= sizeof address.sun_path) problem = path + ": длинный путь";
    if (!problem.empty()) {
        logLine(std::string("второй запуск не сможет открыть окно: ") + problem);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Only the instance holding the single-instance lock listens, so a socket
    // left here belongs to an instance that is gone.
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The mode is set between bind and listen: nobody can connect before listen, so the socket has
    // its 0600 by the first connection.
    bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              chmod(path.c_str(), 0600) == 0 && ::listen(fd, 8) == 0;
    if (!ok) {
        logLine("второй запуск не сможет открыть окно: " + path + ": " + std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    m_path = path;
    m_fd = fd;
    struct stat bound {};
    m_inode = stat(path.c_str(), &bound) == 0 ? bound.st_ino : 0;
    m_listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &InstanceServer::accept);
    return true;
}

void InstanceServer::accept() {
    // One activation may stand for several waiting senders, so this goes on until accept4 has no
    // more to give. A refused peer is closed before any of its bytes are read.
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0) return;
        if (!peerIsSameUser(fd)) {
            logLine("второй запуск: сигнал от другого пользователя отклонён");
            ::close(fd);
            continue;
        }
        (new InstanceConnection(fd, this))->read();
    }
}

// With "until 5000", files read at 5000 are still in time and at 5001 are late. A message with no
// such line, or with no number in it, is never late.
bool InstanceServer::late(const QByteArray& message) {
    QStringList lines = QString::fromUtf8(message).split('\n', Qt::SkipEmptyParts);
    if (lines.size() < 2 || lines[0] != "open" || !lines[1].startsWith("until ")) return false;
    bool number = false;
    qint64 answerBy = lines[1].mid(6).toLongLong(&number);
    if (!number || monotonicMs() <= answerBy) return false;
    logLine("второй запуск: файлы пришли, когда он уже сообщил, что они не напечатаны, — не печатаю: " +
            std::to_string(lines.size() - 2));
    return true;
}

void InstanceServer::dispatch(const QByteArray& message) {
    QStringList lines = QString::fromUtf8(message).split('\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return;
    QString word = lines.takeFirst();
    // Takes the deadline line out, so filesOpened carries paths alone.
    if (!lines.isEmpty() && lines.first().startsWith("until ")) lines.removeFirst();
    if (word == "show") {
        logLine("второй запуск просит показать окно");
        emit showRequested();
    }
    if (word == "open" && !lines.isEmpty()) {
        logLine("второй запуск передал файлы: " + std::to_string(lines.size()));
        emit filesOpened(lines);
    }
}

}  // namespace ztqt
