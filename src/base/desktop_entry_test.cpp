/*
 * Checks the quoting of Exec arguments, the reading of one group's keys and the splitting of an
 * Exec value, first against literal text, then as a round trip. The expected strings pass through
 * C++ escaping as well, so a backslash in the file is written here as two.
 */
#include "base/desktop_entry.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(DesktopEntry, QuotesAnExecArgument) {
    struct Case {
        const char* arg;
        const char* written;  // as it stands in the file; nullptr: refused
    };
    const Case cases[] = {
        {"/opt/Tolvane", "\"/opt/Tolvane\""},
        {"/a b/\"c\"", "\"/a b/\\\\\"c\\\\\"\""},
        {"/$x/`y`", "\"/\\\\$x/\\\\`y\\\\`\""},
        {"/100%", "\"/100%%\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
        {"/two\nlines", nullptr},
        {"/tab\there", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        auto written = execArgument(c.arg);
        ASSERT_EQ(written.has_value(), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(*written, c.written);
        }
    }
}

TEST(DesktopEntry, ReadsOneGroupWithEscapesUndone) {
    auto keys = entryKeys(
        "# c\n[Desktop Entry]\nName=A\\sB\nExec = x\\\\y\nHidden=true\n[Desktop Action n]\nName=other\n"
        "[Desktop Entry]\nHidden=false\n",
        "Desktop Entry");
    EXPECT_EQ(keys["Name"], "A B");
    EXPECT_EQ(keys["Exec"], "x\\y");
    // The group appears twice; its last Hidden wins over the first.
    EXPECT_EQ(keys["Hidden"], "false");
    // Indexing adds a missing key, so the value checks above catch an absent key and this count an
    // extra one.
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_EQ(entryValue("a\nb\\c"), "a\\nb\\\\c");
    EXPECT_EQ(entryValue(" a"), "\\sa");
}

TEST(DesktopEntry, SplitsAnExecValueBackIntoItsArguments) {
    struct Case {
        const char* exec;  // string escapes undone
        std::vector<std::string> args;
    };
    // Quotes may open in the middle of an argument: x"y z" gives xy z, and a bare pair gives an
    // empty argument.
    const Case cases[] = {
        {"env A=1 /opt/Tolvane %F", {"env", "A=1", "/opt/Tolvane", "%F"}},
        {"  a\tb  c ", {"a", "b", "c"}},
        {"\"/a b/\\\"c\\\"\" x\"y z\"", {"/a b/\"c\"", "xy z"}},
        {"/100%% \"\"", {"/100%", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execArguments(c.exec), c.args);
    }
    // What execArgument writes reads back as the same path.
    for (const char* path : {"/opt/Tolvane", "/a \"b\" $c %d/`e`\\f/Tolvane"}) {
        SCOPED_TRACE(path);
        auto written = execArgument(path);
        ASSERT_TRUE(written);
        // The path's %d is doubled on writing and comes back with one %, while the bare %F passes
        // through as it is.
        auto exec = entryKeys("[Desktop Entry]\nExec=env X=1 " + *written + " %F\n", "Desktop Entry")["Exec"];
        EXPECT_EQ(execArguments(exec), (std::vector<std::string>{"env", "X=1", path, "%F"}));
    }
}

}  // namespace
}  // namespace base
