/*
 * Tests the second-start signal over a real Unix socket, with XDG_RUNTIME_DIR pointed at a fresh
 * temporary folder for each test. The listener answers from the event loop on the test's own
 * thread, so the sender has to be another thread or a forked child while that loop is kept
 * running. Signal spies are set up before anything is sent and show what came through. The last
 * fixture starts a whole session and checks which callbacks the messages lead to.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "native/bridge.h"
#include "native/qt/second_instance.h"

namespace ztqt {
namespace {

class SecondInstance : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // An empty string stands for "was not set", and TearDown then removes the variable instead
        // of setting it.
        m_oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8().constData(), 1);
    }
    void TearDown() override {
        if (m_oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
    }

    // Runs the sender on its own thread while the listener's events run here.
    bool sendWhileServing(std::function<bool()> send) {
        // -1 means the sender is still at work; 0 and 1 are its two results, so the wait below
        // ends at anything from 0 up.
        std::atomic<int> result{-1};
        std::thread sender([&] { result = send() ? 1 : 0; });
        // qWaitFor handles events while it waits. Joining first would hang the listener, which
        // lives on this thread, and the sender would get no answer. The join follows even after a
        // timeout, as a std::thread must not be destroyed while joinable.
        bool done = QTest::qWaitFor([&] { return result >= 0; }, 5000);
        sender.join();
        return done && result == 1;
    }

    // A forked process that sends as the given user; its exit status is 1
    // when the listener took the message.
    int sendFromChild(uid_t uid) {
        // Both strings are built before the fork, so the child has only system calls left to make.
        std::string path = instanceSocketPath(), message = showMessage();
        pid_t child = fork();
        if (child == 0) {
            // Status 3 keeps a failed change of user apart from 0, a message that was not taken.
            // _exit leaves without the exit handlers inherited from the test process.
            if (uid != getuid() && setuid(uid) != 0) _exit(3);
            _exit(sendInstanceMessage(path.c_str(), message.data(), message.size(), 3000) ? 1 : 0);
        }
        int status = -1;
        // WNOHANG makes each look return at once, so events are handled between looks and the
        // listener can answer the child. -1 stands for a timeout or a child ended by a signal.
        if (!QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 5000)) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QTemporaryDir m_dir;
    std::string m_oldRuntime;
};

TEST_F(SecondInstance, TheSocketIsPrivateToTheUser) {
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    EXPECT_EQ(server.path(), (m_dir.path() + "/tolvane/instance.sock").toStdString());
    struct stat dir {
    }, sock{};
    ASSERT_EQ(stat((m_dir.path() + "/tolvane").toUtf8().constData(), &dir), 0);
    ASSERT_EQ(stat(server.path().c_str(), &sock), 0);
    // The mask cuts off the file type bits, so just the permissions are compared.
    EXPECT_EQ(dir.st_mode & 0777, 0700u);
    EXPECT_EQ(sock.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISSOCK(sock.st_mode));
}

TEST_F(SecondInstance, TheSignalPassesToASuccessorAndComesBack) {
    InstanceServer old;
    ASSERT_TRUE(old.listen());
    old.stop();  // hidden for the hand-off
    struct stat sock {};
    // path() keeps its value after stop, so it can still be used to see that the socket file is
    // gone.
    EXPECT_NE(stat(old.path().c_str(), &sock), 0);
    {
        InstanceServer successor;
        ASSERT_TRUE(successor.listen());
        // The first stop has set the descriptor to -1, so this one returns before it looks at the
        // path.
        old.stop();  // a late second stop leaves the successor's socket alone
        EXPECT_EQ(stat(successor.path().c_str(), &sock), 0);
        QSignalSpy shown(&successor, &InstanceServer::showRequested);
        EXPECT_EQ(sendFromChild(getuid()), 1);
        // The signal may already have come while the child was being waited for. wait() looks only
        // for a new one and would time out then, so the count is asked first.
        EXPECT_TRUE(shown.count() == 1 || shown.wait(2000));
    }
    // Rolled back: the old version listens again.
    ASSERT_TRUE(old.listen());
    QSignalSpy shown(&old, &InstanceServer::showRequested);
    EXPECT_EQ(sendFromChild(getuid()), 1);
    EXPECT_TRUE(shown.count() == 1 || shown.wait(2000));
}

TEST_F(SecondInstance, AnOpenFolderIsClosedToOthers) {
    std::string dir = (m_dir.path() + "/tolvane").toStdString();
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask; chmod makes it exactly 0777, so there are rights to take
    // away whatever the umask is.
    chmod(dir.c_str(), 0777);
    EXPECT_EQ(prepareInstanceDir(dir), "");
    struct stat info {};
    stat(dir.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SecondInstance, ASecondProcessMakesTheFirstShowItsWindow) {
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    QSignalSpy shown(&server, &InstanceServer::showRequested);
    EXPECT_EQ(sendFromChild(getuid()), 1);
    EXPECT_TRUE(shown.count() == 1 || shown.wait(2000));
}

TEST_F(SecondInstance, PostShowReachesTheListener) {
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    QSignalSpy shown(&server, &InstanceServer::showRequested);
    EXPECT_TRUE(sendWhileServing([] {
        zt_post_show();
        // zt_post_show's outcome is not looked at here, so this only says that the call came back;
        // the spy below shows whether the message arrived.
        return true;
    }));
    EXPECT_TRUE(shown.count() == 1 || shown.wait(2000));
}

TEST_F(SecondInstance, OpenedFilesAreForwardedWithAbsolutePaths) {
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    QSignalSpy opened(&server, &InstanceServer::filesOpened);
    std::string cwd = std::filesystem::current_path().string();
    // Three lines go in and two paths come out: the relative one gets the working folder in front,
    // the empty one is dropped, and the space in the last one stays.
    EXPECT_TRUE(sendWhileServing([] { return zt_post_files("label.pdf\n\n/tmp/b c.png") == 1; }));
    ASSERT_TRUE(opened.count() == 1 || opened.wait(2000));
    EXPECT_EQ(opened[0][0].toStringList(),
              QStringList({QString::fromStdString(cwd + "/label.pdf"), "/tmp/b c.png"}));
}

TEST_F(SecondInstance, WithNoInstanceRunningTheFilesAreNotTaken) {
    // Quick retries, and a PATH without gdbus: no notification reaches the
    // desktop the tests run on.
    setenv("ZENTREL_TEST_TIMESCALE", "100", 1);
    std::string oldPath = std::getenv("PATH");
    setenv("PATH", m_dir.path().toUtf8().constData(), 1);
    // The runtime folder is this test's own and no server listens there, so a copy of the program
    // running on the same desktop cannot take the file.
    EXPECT_EQ(zt_post_files("/tmp/a.pdf"), 0);
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("ZENTREL_TEST_TIMESCALE");
}

TEST_F(SecondInstance, AnotherUserCannotReachTheSocket) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    QSignalSpy shown(&server, &InstanceServer::showRequested);
    // The folder is 0700 and belongs to root here, so the child cannot get as far as the socket. 0
    // also shows that its change of user worked, as a failure would give 3.
    EXPECT_EQ(sendFromChild(65534), 0);
    // Lets pending events run first, so that a signal on its way would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(SecondInstance, AnotherUserIsRefusedEvenThroughAnOpenedSocket) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    InstanceServer server;
    ASSERT_TRUE(server.listen());
    // Opens both folders and the socket to everyone, after listen has set its strict modes, so the
    // file rights no longer stop the child and the check of the peer's user in accept has to.
    chmod((m_dir.path() + "/tolvane").toUtf8().constData(), 0777);
    chmod(m_dir.path().toUtf8().constData(), 0777);
    chmod(server.path().c_str(), 0777);
    QSignalSpy shown(&server, &InstanceServer::showRequested);
    EXPECT_EQ(sendFromChild(65534), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 0);
}

}  // namespace
}  // namespace ztqt

#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

// Inherits the private runtime folder, so a session started here does not meet a real one, and
// sendWhileServing.
class DesktopStart : public SecondInstance {};

TEST_F(DesktopStart, FilesOpenedWithTheProgramAreDroppedAfterTheStart) {
    SessionScope s;
    // Called before the launch, when there is no window yet: the paths are held until goStarted
    // and then arrive in one goDropFiles call, with source 1.
    zt_open_files("/tmp/a.pdf\n/tmp/b.pdf");
    launchSession();
    std::vector<std::string> names;
    for (auto& call : calls()) names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"goStarted", "goWindowOpened", "goDropFiles"}));
    EXPECT_EQ(callsNamed("goDropFiles")[0].args, (std::vector<std::string>{"/tmp/a.pdf\n/tmp/b.pdf", "1"}));
}

TEST_F(DesktopStart, ARunningInstanceAnswersASecondStart) {
    auto options = offscreenOptions();
    options.quiet = true;
    SessionScope s(options);
    launchSession();
    // Forgets the calls made by the launch itself, so the ones counted below come from the second
    // start alone.
    resetCalls();
    EXPECT_TRUE(sendWhileServing([] {
        zt_post_show();
        return zt_post_files("/tmp/x.png\n/tmp/y.jpg") == 1;
    }));
    // The sender may have its answer before the callbacks run, so this waits for both: one for the
    // show message and one for the two files together.
    ASSERT_TRUE(QTest::qWaitFor([] { return calls().size() == 2; }, 5000));
    EXPECT_EQ(calls()[0].name, "goWindowOpened");
    EXPECT_EQ(calls()[1].args, (std::vector<std::string>{"/tmp/x.png\n/tmp/y.jpg", "1"}));
}

}  // namespace
}  // namespace ztqt::test
