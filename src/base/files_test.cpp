/*
 * Runs the file helpers on real files in a sandbox and checks what they return as well as what
 * they leave on disk: contents, permission bits and stray temporary names. An Error is true when
 * something failed, so EXPECT_FALSE around a call demands success and EXPECT_TRUE demands a
 * failure. The tests cover concurrent saves, copies from an open descriptor, failed renames, error
 * wording, symbolic links and renaming onto a taken name.
 */
#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "base/json.h"
#include "testkit/sandbox.h"

namespace base {
namespace {

// Lists the names in whatever order readdir gives them, so a caller expecting more than one should
// compare sets. A folder that cannot be opened gives an empty list.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..") names.push_back(n);
        ::closedir(d);
    }
    return names;
}

// Twelve threads save 40 texts each to one path while another thread keeps reading it. A read that
// returns anything but one of the 480 complete texts shows that a save became visible half done.
TEST(WriteFileAtomic, ConcurrentSavesOfOneFileLandWhole) {
    testkit::Sandbox sandbox;
    const std::string dir = sandbox.path("data");
    const std::string path = dir + "/config.json";
    constexpr int kWriters = 12, kSaves = 40;
    // Filled completely before any thread starts and only read afterwards, so the reader can
    // search it without a lock.
    std::set<std::string> written;
    std::vector<std::vector<std::string>> contents(kWriters);
    for (int w = 0; w < kWriters; ++w) {
        for (int n = 0; n < kSaves; ++n) {
            // Different lengths, so that mixed writes show as broken JSON.
            std::string text = "{\"writer\": " + std::to_string(w) + ", \"pad\": \"" +
                               std::string(static_cast<size_t>(100 + w * 997 + n * 31), 'a' + w) + "\"}";
            contents[w].push_back(text);
            written.insert(text);
        }
    }
    std::atomic<bool> done{false};
    std::atomic<int> brokenReads{0};
    std::thread reader([&] {
        while (!done) {
            auto text = readFile(path);
            // A failed read is not counted, since the file does not exist until the first save has
            // been renamed into place.
            if (text && !written.contains(*text)) ++brokenReads;
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (const auto& text : contents[w])
                if (writeFileAtomic(path, text, 0600)) ++failures;
        });
    for (auto& t : writers) t.join();
    // Set only after the writers are joined, so the reader overlaps with all their saves. Both
    // joins must come before the assertions: a fatal one would return early, and destroying a
    // running std::thread ends the process.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(brokenReads, 0) << "every read saw one whole save";
    // Which save came last depends on scheduling, so the test asks only that the final text is one
    // of those written.
    auto last = readFile(path);
    ASSERT_TRUE(last);
    EXPECT_TRUE(written.contains(*last));
    EXPECT_TRUE(parseJson(*last));
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"config.json"}) << "no temporary file left";
    EXPECT_EQ(testkit::modeOf(path), 0600);
}

TEST(WriteFileAtomic, FromAFileWritesItsHeadAndLeavesItsOffset) {
    testkit::Sandbox sandbox;
    const std::string source = sandbox.path("source");
    sandbox.write(source, "label bytes and more");
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Moves the descriptor off the start, so the test can tell a copy that begins at byte 0 from
    // one that begins at the current position.
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    const std::string path = sandbox.path("data/copy");
    // 11 is the length of "label bytes", the head of the 20-byte source.
    EXPECT_FALSE(writeFileAtomicFrom(path, fd, 11, 0600));
    EXPECT_EQ(testkit::slurp(path), "label bytes");
    EXPECT_EQ(testkit::modeOf(path), 0600);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
    // Past the source's end: refused, and the old copy stays.
    EXPECT_TRUE(writeFileAtomicFrom(path, fd, 100, 0600));
    // The source runs out after 20 of the 100 bytes, which sendAll reports as ENODATA. The failure
    // comes before the rename, so path still holds the first copy and the temporary file is
    // removed.
    EXPECT_EQ(testkit::slurp(path), "label bytes");
    ::close(fd);
    EXPECT_EQ(namesIn(sandbox.path("data")), std::vector<std::string>{"copy"});
}

TEST(WriteFileAtomic, FailedWriteLeavesNoTemporaryFile) {
    testkit::Sandbox sandbox;
    const std::string dir = sandbox.path("data");
    ASSERT_FALSE(writeFileAtomic(dir + "/f", "one", 0600));
    // A folder in the way of the rename.
    ASSERT_FALSE(mkdirAll(dir + "/g/inner"));
    // A file cannot be renamed over a folder, so this fails at the last step, when the temporary
    // file is already written and has to be cleaned up.
    EXPECT_TRUE(writeFileAtomic(dir + "/g", "two", 0600));
    const auto names = namesIn(dir);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"f", "g"}));
}

}  // namespace
}  // namespace base

namespace base {
namespace {

TEST(SysError, FullDiskAndQuotaStayRecognisable) {
    EXPECT_TRUE(sysError("write", "/f", ENOSPC).is(kNoSpace));
    EXPECT_TRUE(sysError("write", "/f", EDQUOT).is(kNoSpace));
    EXPECT_FALSE(sysError("write", "/f", EACCES).is(kNoSpace));
    // The first letter of the system's text is in lower case here, which sysError arranges.
    EXPECT_EQ(sysError("write", "/f", ENOSPC).text(), "write /f: no space left on device");
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// A link as the last part is refused only when asked; links among the
// folders above are followed either way.
TEST(OpenRegular, ALinkInTheFilesPlaceIsRefusedWhenAsked) {
    testkit::Sandbox sandbox;
    const std::string real = sandbox.path("real/f");
    sandbox.write(real, "bytes");
    ASSERT_EQ(::symlink(real.c_str(), sandbox.path("link").c_str()), 0);
    ASSERT_EQ(::symlink(sandbox.path("real").c_str(), sandbox.path("folder").c_str()), 0);
    // A link to itself: opening it with links followed would fail with ELOOP, the same code
    // O_NOFOLLOW gives for a plain link, so it tests how openRegular tells the two apart.
    ASSERT_EQ(::symlink(sandbox.path("loop").c_str(), sandbox.path("loop").c_str()), 0);
    ASSERT_EQ(::symlink(sandbox.path("gone").c_str(), sandbox.path("dangling").c_str()), 0);
    struct Case {
        const char* path;
        Links links;
        const char* want;  // the bytes, or the error's text after the path
    };
    const Case cases[] = {
        {"link", Links::follow, "bytes"},
        {"link", Links::refuse, ": not a regular file"},
        {"folder/f", Links::refuse, "bytes"},
        {"loop", Links::refuse, ": not a regular file"},
        {"loop/f", Links::refuse, ": too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = sandbox.path(c.path);
        auto read = readFile(path, 100, c.links);
        // The same cases go through both readers, as each passes links on to openRegular itself.
        auto tail = readFileTail(path, 100, c.links);
        if (std::string_view(c.want) == "bytes") {
            EXPECT_EQ(read.value_or(""), "bytes");
            EXPECT_EQ(tail.value_or(""), "bytes");
            continue;
        }
        ASSERT_FALSE(read);
        ASSERT_FALSE(tail);
        EXPECT_EQ(read.error().text(), "open " + path + c.want);
        // "loop/f" fails because of a folder above the file, so it must keep the system's error
        // and not be reported as a file of the wrong kind.
        EXPECT_EQ(read.error().is(kNotRegularFile), std::string_view(c.want) == ": not a regular file");
    }
    // Creating through a dangling link would make a file where it points.
    auto made = openRegular(sandbox.path("dangling"), O_WRONLY | O_CREAT, 0600, Links::refuse);
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().is(kNotRegularFile));
    // Had the link been followed, O_CREAT would have made the file "gone".
    EXPECT_FALSE(pathExists(sandbox.path("gone")));
}

TEST(RenameNoReplace, MovesOnlyOntoAFreeName) {
    testkit::Sandbox sandbox;
    const std::string from = sandbox.path("from"), to = sandbox.path("to");
    sandbox.write(from, "new");
    sandbox.write(to, "theirs");
    const Error taken = renameNoReplace(from, to);
    // Both files must be unchanged after the refusal; the steps below go on to use from again.
    EXPECT_EQ(taken.text(), "rename " + from + " " + to + ": file exists");
    EXPECT_EQ(testkit::slurp(to), "theirs");
    EXPECT_EQ(testkit::slurp(from), "new");
    ASSERT_EQ(::symlink(sandbox.path("gone").c_str(), sandbox.path("link").c_str()), 0);
    EXPECT_TRUE(renameNoReplace(from, sandbox.path("link"))) << "a link has the name, even one to nothing";
    ASSERT_FALSE(renameNoReplace(from, sandbox.path("free")));
    EXPECT_EQ(testkit::slurp(sandbox.path("free")), "new");
    EXPECT_FALSE(pathExists(from));
}

}  // namespace
}  // namespace base
