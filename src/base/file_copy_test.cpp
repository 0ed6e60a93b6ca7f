/*
 * Checks that a FileCopy keeps its bytes when the source is cut or rewritten, where its nameless
 * file lives, and what it refuses. The source files sit in a testkit Sandbox. linkOf tells the
 * kinds of copy apart by the name the kernel gives the open descriptor.
 */
#include "base/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "testkit/sandbox.h"

namespace base {
namespace {

TEST(FileCopy, HoldsTheFileAsReadWhateverHappensToItAfter) {
    testkit::Sandbox box;
    const std::string path = box.path("label.png");
    std::string content(300'000, '\0');
    // A pattern that repeats every 256 bytes, so data shifted by a smaller offset would show.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
    box.write(path, content);
    auto copy = FileCopy::of(path, content.size());
    ASSERT_TRUE(copy) << copy.error().text();
    // Cut short and rewritten: a mapping of the file itself would now fault.
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    EXPECT_EQ(copy->bytes(), content);

    // The move hands the mapping over, so the bytes stay readable through the new owner.
    FileCopy moved = std::move(*copy);
    EXPECT_EQ(moved.bytes(), content);
}

// Read at offsets through its file as through its bytes, whatever
// happened to the file the copy came from.
TEST(FileCopy, ItsFileReadsAsItsBytes) {
    testkit::Sandbox box;
    const std::string path = box.path("labels.pdf");
    const std::string content = "%PDF-1.4 " + std::string(70'000, 'l') + " %%EOF";
    box.write(path, content);
    auto copy = FileCopy::of(path, content.size());
    ASSERT_TRUE(copy) << copy.error().text();
    box.write(path, "changed");
    ASSERT_GE(copy->fd(), 0);
    std::string read(content.size(), '\0');
    ASSERT_EQ(::pread(copy->fd(), read.data(), read.size(), 0), static_cast<ssize_t>(content.size()));
    EXPECT_EQ(read, content);
    EXPECT_EQ(copy->bytes(), content);
}

// readlink adds no NUL, so the length it returns bounds the string; failure gives an empty one.
std::string linkOf(int fd) {
    char target[512] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

// A nameless file of the temporary folder (reclaimable page cache on a disk),
// and a memory file where that folder takes none.
TEST(FileCopy, KeptInTheTemporaryFolder) {
    testkit::Sandbox box;
    const std::string path = box.path("labels.pdf");
    box.write(path, "%PDF-1.4 labels");
    const char* was = std::getenv("TMPDIR");
    // Copied out, since setenv may invalidate the pointer from getenv.
    const std::string saved = was ? was : "";
    ::setenv("TMPDIR", box.root().c_str(), 1);
    auto onDisk = FileCopy::of(path, 100);
    ::setenv("TMPDIR", box.path("missing").c_str(), 1);
    // A folder that does not exist makes the open fail, which leads to the memory file.
    auto inMemory = FileCopy::of(path, 100);
    // Put back before the assertions, as a failed ASSERT leaves the test at once.
    if (was)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(onDisk && inMemory);
    EXPECT_EQ(onDisk->bytes(), "%PDF-1.4 labels");
    EXPECT_EQ(inMemory->bytes(), "%PDF-1.4 labels");
    EXPECT_TRUE(linkOf(inMemory->fd()).starts_with("/memfd:")) << linkOf(inMemory->fd());
    // Asks the file system directly, with the same flags as copyFile; without support onDisk would
    // be a memory file too and the last check could not hold.
    const int probe = ::open(box.root().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the sandbox's file system takes no nameless files";
    ::close(probe);
    EXPECT_TRUE(linkOf(onDisk->fd()).starts_with(box.root() + "/")) << linkOf(onDisk->fd());
}

TEST(FileCopy, RefusesPastTheLimitAndWhatIsNoRegularFile) {
    testkit::Sandbox box;
    const std::string path = box.path("big");
    // One byte over the limit is refused; a limit equal to the size is not.
    box.write(path, std::string(1001, 'x'));
    auto refused = FileCopy::of(path, 1000);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(kFileTooLarge));
    EXPECT_EQ(FileCopy::of(path, 1001)->bytes().size(), 1001u);

    EXPECT_TRUE(FileCopy::of(box.root(), 1000).error().is(kNotRegularFile));
    box.write(box.path("empty"), "");
    // An empty file gives a valid copy with no bytes, not an error.
    EXPECT_EQ(FileCopy::of(box.path("empty"), 10)->bytes(), "");
}

}  // namespace
}  // namespace base
