/*
 * Runs the print journal and the print history against real files in a sandbox: lookup, the exact
 * bytes appended, trimming, and what is left after a torn line, a size limit or a kill. Most tests
 * write a file, make one call and then compare the file or ask the reader. The two tests that need
 * a process to hit a limit or die fork a child, which does the appending and reports over a pipe,
 * while the parent judges the files.
 */
#include "core/journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "base/clock.h"
#include "base/strings.h"
#include "testkit/child.h"
#include "testkit/sandbox.h"

using ::testing::HasSubstr;

namespace core {
namespace {

std::string journalPath(const testkit::Sandbox& box) { return box.dataDir() + "/printed.log"; }
std::string historyPath(const testkit::Sandbox& box) { return box.dataDir() + "/prints.jsonl"; }

// Counts newlines, so a torn last line is not counted.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Both ends are included. The tail follows the number directly and has to bring its own space,
// without which journalHas would not match the line.
std::string numberedLines(int from, int to, const std::string& tail) {
    std::string out;
    for (int i = from; i <= to; ++i) out += std::to_string(i) + tail + "\n";
    return out;
}

TEST(Journal, Lookups) {
    struct Case {
        const char* name;
        std::string content;
        const char* id;
        bool found;
    };
    // The reader looks for the ID plus a space at the start of a line, so "12" does not match "123
    // ...". It gives up at the first line over 64 KiB: the 70000-byte line hides an ID after it
    // but not one before it.
    const Case cases[] = {
        {"missing file", "", "12", false},
        {"exact id", "12 2025-03-07T14:05:09+03:00\n", "12", true},
        {"prefix of a longer id", "123 2025-03-07T14:05:09+03:00\n", "12", false},
        {"longer than the id", "12 2025-03-07T14:05:09+03:00\n", "123", false},
        {"carriage return", "7 t\r\n12 t\r\n", "12", true},
        {"last line without newline", "7 t\n12 t", "12", true},
        {"after an overlong line", std::string(70000, 'x') + "\n12 t\n", "12", false},
        {"before an overlong line", "12 t\n" + std::string(70000, 'x') + "\n", "12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        // Empty content means no file at all, not an empty one.
        if (!c.content.empty()) box.write(journalPath(box), c.content);
        EXPECT_EQ(journalHas(c.id), c.found);
    }
}

TEST(Journal, AddWritesIdAndLocalTime) {
    testkit::Sandbox box;
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    // The clock is fixed in UTC and Moscow is three hours ahead, so 11:05:09 must be written as
    // 14:05:09+03:00.
    base::FakeClock clock(base::TimePoint(std::chrono::seconds(1741345509)));  // 2025-03-07 11:05:09 UTC
    ASSERT_FALSE(journalAdd("job-1"));
    ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(testkit::slurp(journalPath(box)), "job-1 2025-03-07T14:05:09+03:00\n");
    EXPECT_EQ(testkit::modeOf(journalPath(box)), 0600);
    EXPECT_EQ(testkit::modeOf(box.dataDir()), 0700);
    EXPECT_TRUE(journalHas("job-1"));
}

TEST(Journal, Trimming) {
    struct Case {
        int linesBefore;
        size_t linesAfter;
        const char* oldestKept;
    };
    const Case cases[] = {{2099, 2100, "1 "}, {2100, 2000, "102 "}, {2500, 2000, "502 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linesBefore);
        testkit::Sandbox box;
        box.write(journalPath(box), numberedLines(1, c.linesBefore, " 2025-03-07T14:05:09+03:00"));
        ASSERT_FALSE(journalAdd("new"));
        std::string after = testkit::slurp(journalPath(box));
        EXPECT_EQ(lineCount(after), c.linesAfter);
        EXPECT_TRUE(after.starts_with(c.oldestKept));
        EXPECT_TRUE(journalHas("new"));
    }
}

TEST(Journal, TornLastLineDoesNotSwallowTheNextId) {
    testkit::Sandbox box;
    // The lone "4" has no newline, so the next append starts with one and "5" gets its own line.
    // "4" stays in the file without the space that journalHas wants, so it does not count as
    // printed.
    box.write(journalPath(box), "1 2025-03-07T14:05:09+03:00\n4");
    ASSERT_FALSE(journalAdd("5"));
    EXPECT_TRUE(journalHas("5"));
    EXPECT_TRUE(journalHas("1"));
    EXPECT_FALSE(journalHas("4"));
}

// A child whose file size limit leaves room for part of the next line:
// the line is not left torn (it would read as written) and the error names
// the limit, for both appenders.
TEST(Journal, LineCutShortByTheSizeLimitIsTakenBack) {
    testkit::Sandbox box;
    const std::string before = "1 2025-03-07T14:05:09+03:00\n";
    box.write(journalPath(box), before);
    // Below the limit as well, so the history record is cut too.
    const std::string historyBefore = "{\"at\":\"2025\",\"kind\":\"job\",\"ok\":true}\n";
    // Leaves room for 10 bytes of the new line. Left in place they would begin with "2 " and
    // journalHas would take job 2 for printed.
    const size_t limitBytes = before.size() + 10;
    // 37 bytes against 38, so a single byte of the history record fits.
    ASSERT_LT(historyBefore.size(), limitBytes);
    box.write(historyPath(box), historyBefore);
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    // Only the forking thread lives on in the child; a lock held by another thread would stay
    // locked there for good.
    ASSERT_EQ(testkit::threadCount(), 1) << "the child appends";
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Set in the child alone. With SIGXFSZ ignored, a write past the limit fails with EFBIG
        // instead of ending the process.
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The error text goes back over the pipe, as an expectation failing in the child would not
        // reach the parent's results. historyAdd returns nothing, so its outcome is judged by the
        // file.
        const std::string text = journalAdd("2").text();
        printEntry e;
        e.Kind = "job";
        e.Job = "2";
        historyAdd(e);
        ::_exit(::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(answer[1]);
    char buf[512];
    // The parent's write end is closed by now, so a child that dies without answering gives 0 here
    // instead of a hang.
    const ssize_t n = ::read(answer[0], buf, sizeof buf);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "write " + journalPath(box) + ": file too large");
    EXPECT_EQ(testkit::slurp(journalPath(box)), before);
    EXPECT_FALSE(journalHas("2"));
    EXPECT_EQ(testkit::slurp(historyPath(box)), historyBefore);
}

TEST(Journal, UnwritableFolderIsAnError) {
    testkit::Sandbox box;
    // Writing a file below printed.log makes printed.log itself a folder, which cannot be opened
    // for appending, not even by root.
    box.write(box.dataDir() + "/printed.log/blocker", "");
    EXPECT_TRUE(journalAdd("1"));
}

TEST(History, RecordsKeepTheirKeyOrderAndOmissions) {
    testkit::Sandbox box;
    printEntry job;
    job.At = "2025-03-07T14:05:09+03:00";
    job.Kind = "job";
    job.Type = "tspl";
    job.Printer = "usb:VID_0483&PID_5743#A1";
    job.Job = "77";
    job.Bytes = 512;
    job.OK = true;
    job.Status = "ready";
    job.Ms = 840;
    historyAdd(job);
    printEntry drop;
    drop.At = "2025-03-07T14:06:00+03:00";
    drop.Kind = "drop";
    drop.Mode = "pdf";
    drop.File = "label <1>.pdf";
    drop.Pages = 2;
    drop.Sizes = {"58x40", "58x60"};
    drop.Flip = false;
    drop.OK = false;
    drop.Error = "нет бумаги";
    historyAdd(drop);
    EXPECT_EQ(
        testkit::slurp(historyPath(box)),
        R"({"at":"2025-03-07T14:05:09+03:00","kind":"job","type":"tspl","printer":"usb:VID_0483\u0026PID_5743#A1",)"
        R"("job":"77","bytes":512,"ok":true,"printer_status":"ready","ms":840})"
        "\n"
        R"({"at":"2025-03-07T14:06:00+03:00","kind":"drop","mode":"pdf","file":"label \u003c1\u003e.pdf","pages":2,)"
        R"("sizes":["58x40","58x60"],"ok":false,"error":"нет бумаги"})"
        "\n");
    EXPECT_EQ(testkit::modeOf(historyPath(box)), 0600);
}

TEST(History, TimeIsFilledInAndTrimmingKeepsTheTail) {
    testkit::Sandbox box;
    std::string old;
    // 550 lines make 551 pieces, just enough to trim. The 500 kept are records 52 to 550 and the
    // empty piece, and the new record makes 500 again.
    for (int i = 1; i <= 550; ++i)
        old += R"({"at":"t","kind":"job","job":")" + std::to_string(i) +
               R"(","ok":true})"
               "\n";
    box.write(historyPath(box), old);
    printEntry e;
    e.Kind = "job";
    historyAdd(e);
    auto tail = historyTail(1000);
    ASSERT_EQ(tail.size(), 500u);
    EXPECT_THAT(tail.front(), HasSubstr(R"("job":"52")"));
    EXPECT_TRUE(std::regex_search(
        tail.back(),
        std::regex(
            R"re(^\{"at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)","kind":"job","ok":false\}$)re")))
        << tail.back();
}

TEST(History, TailSkipsBrokenLines) {
    struct Case {
        const char* name;
        std::string content;
        size_t n;
        std::vector<std::string> want;
    };
    // Broken lines are dropped before the last n are taken, so they use up none of n. Records come
    // back as their raw text: the space inside {"b": 2} stays.
    const Case cases[] = {
        {"missing", "", 5, {}},
        {"cut-off line", "{\"a\":1}\n{\"b\":\n{\"c\":3}\n", 5, {"{\"a\":1}", "{\"c\":3}"}},
        {"last n", "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n", 2, {"{\"b\":2}", "{\"c\":3}"}},
        {"white space around", "\n\n  {\"a\":1}\n{\"b\": 2}\n\n", 9, {"{\"a\":1}", "{\"b\": 2}"}},
        {"torn at the end", "{\"a\":1}\n{\"b\":2", 9, {"{\"a\":1}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::Sandbox box;
        if (!c.content.empty()) box.write(historyPath(box), c.content);
        EXPECT_EQ(historyTail(c.n), c.want);
    }
}

// A child appends as fast as it can and reports each finished journal entry
// on a pipe; it is killed with SIGKILL at some point inside an append, with
// the journal near its trimming threshold.
TEST(JournalCrash, KillDuringAppendLeavesReadableFiles) {
    testkit::Sandbox box;
    // 2091 lines, so the child's tenth append is the one that trims. The six-digit IDs cannot be
    // mistaken for the child's small ones.
    box.write(journalPath(box), numberedLines(100000, 102090, " 2025-03-07T14:05:09+03:00"));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    ASSERT_EQ(testkit::threadCount(), 1) << "the child appends";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // The number is sent only after journalAdd has returned, so each ID the parent reads is
        // already flushed to disk.
        for (int i = 1;; ++i) {
            printEntry e;
            e.Kind = "job";
            e.Job = std::to_string(i);
            e.OK = true;
            historyAdd(e);
            if (journalAdd(std::to_string(i))) ::_exit(3);
            if (::write(report[1], &i, sizeof i) != sizeof i) ::_exit(4);
        }
    }
    ::close(report[1]);
    // Keeps the last number reported. The loop also ends if the child exits early, which the check
    // for 40 then shows.
    int done = 0, got;
    while (done < 40 && ::read(report[0], &got, sizeof got) == sizeof got) done = got;
    ::kill(child, SIGKILL);
    int status;
    ::waitpid(child, &status, 0);
    ::close(report[0]);
    ASSERT_EQ(done, 40);

    for (int i = 1; i <= done; ++i) EXPECT_TRUE(journalHas(std::to_string(i))) << i;
    // The kill may have left a torn last line; the next append must still get a line of its own.
    ASSERT_FALSE(journalAdd("after"));
    EXPECT_TRUE(journalHas("after"));
    auto tail = historyTail(1000);
    // At least, not exactly: the child may have got further than its last report that was read.
    EXPECT_GE(tail.size(), static_cast<size_t>(done));
    for (const auto& line : tail) EXPECT_TRUE(line.starts_with("{\"at\":")) << line;
}

}  // namespace
}  // namespace core
