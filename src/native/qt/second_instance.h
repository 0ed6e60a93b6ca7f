// The second-instance signal: a second start asks the running instance to
// show its window, or hands it the files it was opened with. It goes over a
// Unix socket in a folder only the user can enter (0700, socket 0600), and
// the listener also checks that the peer runs as the same user.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace ztqt {

// $XDG_RUNTIME_DIR/tolvane when the session has a runtime folder, else the
// data folder; the socket is "instance.sock" in it.
std::string instanceSocketDir();
std::string instanceSocketPath();
// Creates the folder when missing and makes sure it is the user's own and
// closed to others; the error text is empty on success.
std::string prepareInstanceDir(const std::string& dir);

// The messages: "show", or "open", "until" and the time by which the sender
// waits for the answer, then the paths, one line each; an empty line ends a
// message and the listener answers "ok". Files that arrive later than that
// time are not printed: the sender has told the seller they were not, and
// may have sent them again.
std::string showMessage();
std::string openMessage(const QStringList& absolutePaths, int64_t answerByMs);
// Milliseconds of the system's monotonic clock, the same in every process.
int64_t monotonicMs();

enum class Delivery { taken, notListening, noAnswer };
// Sends one message to the socket at path and waits for the answer.
// Uses only system calls, so a test may call it in a forked child.
Delivery deliverInstanceMessage(const char* path, const char* message, size_t length, int timeoutMs);
// True when the listener took the message.
bool sendInstanceMessage(const char* path, const char* message, size_t length, int timeoutMs);

// How a second start hands over its files: each try waits answerMs (and a
// little grace) for the answer; tries go on, with pause() between them, while
// less than budgetMs has passed since the first.
struct HandOver {
    int answerMs = 3000;
    int graceMs = 500;
    int budgetMs = 10000;
    std::function<void(int attempt)> pause;
};
// True when the running instance took the files.
bool handOverFiles(const std::string& path, const QStringList& absolutePaths, const HandOver& how);

class InstanceServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    // False, with a log line, when the socket cannot be set up; the agent
    // runs on without the signal.
    bool listen();
    // Stops listening and removes the socket unless a successor has put its
    // own there already: during an update hand-off the lock, and with it the
    // signal, passes to the new version until a rollback takes them back.
    void stop();
    std::string path() const { return m_path; }

signals:
    void showRequested();
    void filesOpened(const QStringList& paths);

private:
    friend class InstanceConnection;
    void accept();
    void dispatch(const QByteArray& message);
    bool late(const QByteArray& message);

    int m_fd = -1;
    QSocketNotifier* m_listening = nullptr;
    std::string m_path;
    ino_t m_inode = 0;  // of the socket this server bound
};

}  // namespace ztqt
