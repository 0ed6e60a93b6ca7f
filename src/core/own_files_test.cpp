// The data folder's files read as regular files within bounds: a FIFO,
// a device, a folder or a link in a file's place reads as missing, without
// waiting, and nothing is written through it.
#include "core/own_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/files.h"
#include "base/log.h"
#include "core/config.h"
#include "core/data_dir.h"
#include "core/journal.h"
#include "testkit/log_capture.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace core {
namespace {

// DevZero is made as a symbolic link to the device, not as a device node, so setting it up needs
// no privileges.
enum class Kind { Fifo, DevZero, Folder, LinkToAFile };

// What a link in a data file's place points at: a file of the user's
// outside the folder, which must stay as it is.
const char kLinkedText[] = "{\"token\":\"someone else's\",\"device\":\"d\"}\n";

// Sits beside the data folder: with appDir() at /x/data this is /x/linked.txt.
std::string linkedFile() { return base::dirName(appDir()) + "/linked.txt"; }

// Nothing may exist at path yet, since mkfifo, symlink and mkdir fail on a name already taken. An
// ASSERT here ends only this helper, not the test that called it.
void putInPlace(const std::string& path, Kind kind) {
    ASSERT_FALSE(base::mkdirAll(base::dirName(path)));
    switch (kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::DevZero:
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
            break;
        case Kind::Folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case Kind::LinkToAFile:
            // The target is written before the link, so the link does not dangle and the test has
            // a known text to compare with afterwards.
            ASSERT_FALSE(base::writeFileAtomic(linkedFile(), kLinkedText));
            ASSERT_EQ(::symlink(linkedFile().c_str(), path.c_str()), 0);
            break;
    }
}

TEST(OwnFiles, NotARegularFileReadsAsMissing) {
    struct Case {
        const char* name;
        const char* file;
        Kind kind;
        // Runs once the odd file is in place and the log is being captured.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"FIFO config", "config.json", Kind::Fifo, [] { EXPECT_FALSE(loadConfig().paired()); }},
        {"FIFO journal", "printed.log", Kind::Fifo,
         [] {
             EXPECT_FALSE(journalHas("5"));
             // journalAdd returns an error, so true here means that the append failed.
             EXPECT_TRUE(journalAdd("5")) << "no append to a FIFO either";
         }},
        {"journal on /dev/zero", "printed.log", Kind::DevZero,
         [] {
             EXPECT_FALSE(journalHas("5"));
             EXPECT_TRUE(journalAdd("5"));
         }},
        {"history on /dev/zero", "prints.jsonl", Kind::DevZero,
         [] {
             EXPECT_TRUE(historyTail(5).empty());
             // No result is checked: the point is that the call returns, as reading /dev/zero to
             // its end never would.
             historyAdd({});
         }},
        {"folder config", "config.json", Kind::Folder, [] { EXPECT_FALSE(loadConfig().paired()); }},
        {"FIFO log", "agent.log", Kind::Fifo, [] { EXPECT_FALSE(base::openLogFile(dataFile("agent.log"))); }},
        {"linked config", "config.json", Kind::LinkToAFile, [] { EXPECT_FALSE(loadConfig().paired()); }},
        {"linked journal", "printed.log", Kind::LinkToAFile,
         [] {
             EXPECT_FALSE(journalHas("5"));
             EXPECT_TRUE(journalAdd("5")) << "no append through the link";
         }},
        {"linked history", "prints.jsonl", Kind::LinkToAFile,
         [] {
             EXPECT_TRUE(historyTail(5).empty());
             // What matters is checked after the case, where the linked file must still hold
             // kLinkedText.
             historyAdd({});
         }},
        {"linked log", "agent.log", Kind::LinkToAFile,
         [] {
             EXPECT_FALSE(base::openLogFile(dataFile("agent.log")));
             // Had the log been opened through the link in spite of the error, this line would
             // land in the linked file and break the comparison below.
             base::logLine("a line for the log");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sandbox for each case, so one case's FIFO or link is not in the way of the next.
        testkit::Sandbox sandbox;
        putInPlace(dataFile(c.file), c.kind);
        testkit::LogCapture capture;
        c.check();
        const std::string logged = capture.text();
        // agent.log goes through base::openLogFile and not through the data file readers, so no
        // line about a skipped file is expected for it.
        if (std::string(c.file) != "agent.log") {
            EXPECT_THAT(logged, HasSubstr("файл данных пропущен"));
            EXPECT_THAT(logged, HasSubstr(": not a regular file"));
        }
        if (c.kind == Kind::LinkToAFile) {
            EXPECT_EQ(testkit::slurp(linkedFile()), kLinkedText);
        }
    }
}

TEST(OwnFiles, HugeJournalIsReadFromItsEnd) {
    testkit::Sandbox sandbox;
    std::string text = "old 2026-01-01T00:00:00+00:00\n";
    // 200 letters and a 27-byte stamp make 227 bytes a line, so it takes some 55,000 lines to fill
    // 12 MiB between "old" and "new".
    const std::string filler = std::string(200, 'f') + " 2026-01-01T00:00:00+00:00\n";
    while (text.size() < (12u << 20)) text += filler;
    text += "new 2026-01-01T00:00:00+00:00\n";
    sandbox.write(dataFile("printed.log"), text);
    EXPECT_TRUE(journalHas("new"));
    EXPECT_FALSE(journalHas("old")) << "beyond the bound";
    // False means no error: a journal past the read bound still takes new entries, and they are
    // found at its end.
    ASSERT_FALSE(journalAdd("next"));
    EXPECT_TRUE(journalHas("next"));
    EXPECT_TRUE(journalHas("new"));
}

// The limit is inclusive: five bytes pass with a limit of 5 and fail with 4.
TEST(ReadFile, RefusesPastItsLimit) {
    testkit::Sandbox sandbox;
    const std::string path = sandbox.path("f");
    sandbox.write(path, "12345");
    EXPECT_EQ(*base::readFile(path, 5), "12345");
    auto over = base::readFile(path, 4);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is(base::kFileTooLarge));
    // With the whole file inside the limit nothing is cut off, so the text comes back in full
    // though it has no line break.
    EXPECT_EQ(*base::readFileTail(path, 5), "12345");
    // A file longer than its size says (as one that grows after a look at
    // its size): the read itself stops past the limit.
    auto proc = base::readFile("/proc/self/maps", 16);
    // Files under /proc report a size of 0, so a check of the size alone would let this one
    // through.
    ASSERT_FALSE(proc);
    EXPECT_TRUE(proc.error().is(base::kFileTooLarge));
    sandbox.write(path, "ab\ncd\nef");
    // The last four bytes are "d\nef"; the piece of the cut line, up to and including its line
    // break, is dropped, which leaves "ef".
    EXPECT_EQ(*base::readFileTail(path, 4), "ef") << "from a whole line on";
}

}  // namespace
}  // namespace core
