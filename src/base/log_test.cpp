#include "base/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/log_capture.h"
#include "testkit/sandbox.h"

namespace base {
namespace {

TEST(Log, TextFromOutsideStaysOnItsLine) {
    struct Case {
        const char* name;
        std::string text, written;
    };
    const Case cases[] = {
        {"plain", "задание 5 на tcp:1", "задание 5 на tcp:1"},
        {"forged line", "x\n2026/01/01 00:00:00 привязан", "x\\n2026/01/01 00:00:00 привязан"},
        {"carriage return", "a\rb", "a\\rb"},
        {"terminal control", "a\x1b[2Jb\x7f", "a\\x1b[2Jb\\x7f"},
        {"tab kept", "a\tb", "a\tb"},
        {"C1 control", "a\u009b31mb", "a\\xc2\\x9b31mb"},
        {"bytes that are not UTF-8", "a\xff\xc3 b ё", "a\\xff\\xc3 b ё"},
        {"one final newline", "ends\n", "ends"},
    };
    testkit::Sandbox sandbox;
    const std::string path = sandbox.path("agent.log");
    ASSERT_TRUE(openLogFile(path));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.write(path, "");
        ASSERT_TRUE(openLogFile(path));
        {
            testkit::LogCapture quiet;
            logLine(c.text);
        }
        const std::string line = testkit::slurp(path);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        ASSERT_GT(line.size(), 20u);
        EXPECT_EQ(line.substr(20), c.written + "\n");
    }
    openLogFile("");
}

TEST(Log, AnInstalledSinkTakesTheLinesUntilTheOneBeforeComesBack) {
    testkit::Sandbox sandbox;
    const std::string path = sandbox.path("agent.log");
    ASSERT_TRUE(openLogFile(path));
    std::vector<std::string> outer, inner;
    LogSink before = setLogSink([&](std::string_view line) { outer.emplace_back(line); });
    LogSink previous = setLogSink([&](std::string_view line) { inner.emplace_back(line); });
    logLine("первая\nстрока");
    setLogSink(std::move(previous));
    logLine("вторая");
    setLogSink(std::move(before));
    openLogFile("");

    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].substr(20), "первая\\nстрока\n") << "stamped and escaped as in the file";
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].substr(20), "вторая\n");
    EXPECT_EQ(testkit::slurp(path), inner[0] + outer[0]) << "the file still gets every line";
}

}  // namespace
}  // namespace base
