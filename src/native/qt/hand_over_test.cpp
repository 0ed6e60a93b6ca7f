// "Open with" into a running instance that does not take the files at once.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "native/bridge.h"
#include "native/qt/desktop_notify.h"
#include "native/qt/second_instance.h"
#include "testkit/text.h"

using ::testing::HasSubstr;

namespace ztqt {
namespace {

// A socket that listens at the path; the kernel completes connections to it
// whether or not anyone accepts them.
class Listener {
public:
    explicit Listener(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // bind() fails when a file already stands at the path, even one left behind by a closed
        // socket.
        unlink(path.c_str());
        // The checks here are EXPECT because the fatal ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_fd, 16), 0);
    }
    // The thread uses m_fd, and destroying a joinable std::thread ends the process, so the join
    // comes before the close. After answerOnce() the join blocks until a client has connected and
    // its message has ended.
    ~Listener() {
        if (m_answering.joinable()) m_answering.join();
        close(m_fd);
    }
    // Takes one connection, reads its message and answers "ok".
    void answerOnce() {
        m_answering = std::thread([this] {
            int fd = accept(m_fd, nullptr, nullptr);
            std::string message;
            char buffer[512];
            // One read may return only part of a message, so the pieces are gathered until the
            // closing blank line arrives or the peer stops sending.
            while (!testkit::has(message, "\n\n")) {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                message.append(buffer, size_t(n));
            }
            (void)write(fd, "ok\n", 3);
            close(fd);
            m_message = message;
        });
    }
    // The thread stores the text only after it has answered, so the sender may return first.
    // Joining makes sure the text is complete before it is read here.
    std::string message() {
        if (m_answering.joinable()) m_answering.join();
        return m_message;
    }

private:
    int m_fd = -1;
    std::thread m_answering;
    std::string m_message;
};

// Runs each test with its own temporary runtime directory and puts the old XDG_RUNTIME_DIR back
// afterwards.
class HandOverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Copied into a string because the setenv below can invalidate the pointer getenv
        // returned. Empty stands for unset in TearDown.
        m_oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8().constData(), 1);
        ASSERT_EQ(prepareInstanceDir(instanceSocketDir()), "");
    }
    void TearDown() override {
        if (m_oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }
    // A try waits 30 + 10 ms for its answer, and the first one to fail 80 ms or more after the
    // start is the last. The default pause counts without sleeping; a pause passed in replaces it
    // and has to count for itself.
    HandOver quick(std::function<void(int)> pause = nullptr) {
        HandOver how;
        how.answerMs = 30;
        how.graceMs = 10;
        how.budgetMs = 80;
        how.pause = pause ? pause : [this](int) { ++m_pauses; };
        return how;
    }

    QTemporaryDir m_dir;
    std::string m_oldRuntime;
    int m_pauses = 0;
};

// The kernel completes the connection but nobody reads it, so the first try ends after about 40
// ms. That is within the budget of 80, so a pause and another try follow.
TEST_F(HandOverTest, AnInstanceThatNeverAnswersDoesNotTakeTheFilesAfterSomeTries) {
    Listener silent(instanceSocketPath());
    int64_t start = monotonicMs();
    EXPECT_FALSE(handOverFiles(instanceSocketPath(), {"/tmp/a.pdf"}, quick()));
    EXPECT_GE(m_pauses, 1);
    EXPECT_LT(monotonicMs() - start, 2000);
}

// With no socket the connection fails at once and the pause does not sleep, so tries follow each
// other quickly until 80 ms have passed.
TEST_F(HandOverTest, NoSocketYetIsTriedAgainUntilTheBudgetIsSpent) {
    EXPECT_FALSE(handOverFiles(instanceSocketPath(), {"/tmp/a.pdf"}, quick()));
    EXPECT_GE(m_pauses, 1);
}

TEST_F(HandOverTest, AnInstanceThatStartsListeningDuringThePauseTakesTheFiles) {
    std::unique_ptr<Listener> late;
    // Attempt 0 finds no socket, the pause after it creates the listener, and attempt 1 is
    // answered. That is why exactly one pause is expected below.
    HandOver how = quick([&](int attempt) {
        ++m_pauses;
        if (attempt == 0) {
            late = std::make_unique<Listener>(instanceSocketPath());
            late->answerOnce();
        }
    });
    how.budgetMs = 60'000;  // the answer ends it, not the budget
    EXPECT_TRUE(handOverFiles(instanceSocketPath(), {"/tmp/a.pdf", "/tmp/b c.png"}, how));
    EXPECT_EQ(m_pauses, 1);
    std::string message = late->message();
    // The time after "until " differs from run to run, so only the text on either side of it is
    // compared.
    EXPECT_EQ(message.rfind("open\nuntil ", 0), 0u) << message;
    EXPECT_THAT(message, HasSubstr("\n/tmp/a.pdf\n/tmp/b c.png\n\n"));
}

// Runs the sender on its own thread while the listener's events run here.
bool sendWhileServing(const std::string& message) {
    // -1 means the sender is still running; its bool result then becomes 0 or 1.
    std::atomic<int> result{-1};
    std::string path = instanceSocketPath();
    std::thread sender(
        [&] { result = sendInstanceMessage(path.c_str(), message.data(), message.size(), 2000); });
    // The server's events run on this thread, so joining straight away would starve it and the
    // sender would time out. The join still has to precede the return, as the sender refers to
    // locals.
    bool done = QTest::qWaitFor([&] { return result >= 0; }, 5000);
    sender.join();
    return done && result == 1;
}

TEST_F(HandOverTest, FilesReadAfterTheSenderGaveUpAreNotPrinted) {
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    QSignalSpy opened(&server, &InstanceServer::filesOpened);
    // A deadline 1 ms in the past stands for a sender that has stopped waiting: it must get no
    // "ok", and no files may be reported.
    EXPECT_FALSE(sendWhileServing(openMessage({"/tmp/late.pdf"}, monotonicMs() - 1)));
    // Runs events already posted, so that a signal still on its way would be counted.
    QTest::qWait(0);
    EXPECT_EQ(opened.count(), 0);
    EXPECT_TRUE(sendWhileServing(openMessage({"/tmp/on-time.pdf"}, monotonicMs() + 5000)));
    // The signal may have come while the answer was awaited, and wait() notices only later ones,
    // so the count is checked first.
    ASSERT_TRUE(opened.count() == 1 || opened.wait(2000));
    EXPECT_EQ(opened[0][0].toStringList(), QStringList({"/tmp/on-time.pdf"}));
}

// A missing file gives an empty string, so the text checks fail if the script never ran.
std::string slurp(const QString& path) {
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(HandOverTest, FilesNotTakenAreNamedInADesktopNotification) {
    Listener silent(instanceSocketPath());
    // A stand-alone script named gdbus, put first in PATH, writes each argument it receives on its
    // own line, which shows the notification without a desktop.
    QString bin = m_dir.path() + "/bin", record = m_dir.path() + "/gdbus.args";
    ASSERT_TRUE(QDir().mkpath(bin));
    std::ofstream(bin.toStdString() + "/gdbus")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.toStdString() << "'\n";
    ASSERT_EQ(chmod((bin + "/gdbus").toUtf8().constData(), 0755), 0);
    std::string oldPath = std::getenv("PATH");
    setenv("PATH", (bin.toStdString() + ":" + oldPath).c_str(), 1);
    // Divides the sender's real waits by 100; the retry pause, for example, drops from 250 to 2
    // ms.
    setenv("ZENTREL_TEST_TIMESCALE", "100", 1);
    int32_t taken = zt_post_files("/tmp/label one.pdf\n/tmp/b.png");
    unsetenv("ZENTREL_TEST_TIMESCALE");
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(taken, 0);
    std::string args = slurp(record);
    EXPECT_THAT(args, HasSubstr("org.freedesktop.Notifications.Notify"));
    EXPECT_THAT(args, HasSubstr("'Tolvane не напечатал файлы'"));
    EXPECT_THAT(args, HasSubstr("«label one.pdf», «b.png»"));
}

// A quote and a backslash each gain a backslash, and a line feed becomes a backslash and an n. The
// expected values are escaped once more for C++, so "'it\\'s'" is the text 'it\'s'.
TEST(DesktopNotify, TextsBecomeVariantStringLiterals) {
    struct Case {
        const char* text;
        const char* literal;
    };
    const Case cases[] = {
        {"Готово", "'Готово'"},
        {"it's", "'it\\'s'"},
        {"a\\b", "'a\\\\b'"},
        {"две\nстроки", "'две\\nстроки'"},
        {"", "''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(variantString(QString::fromUtf8(c.text)), c.literal);
    }
}

}  // namespace
}  // namespace ztqt
