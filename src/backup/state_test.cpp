/*
 * Checks the backup record's exact file text and round trip, the rules for archive names, and the
 * lines shown in the window. The tests that touch files or the home folder each make their own
 * Sandbox, while appCalls and the time zone are process-wide and are put back at the end of the
 * test that changes them.
 */
#include "backup/state.h"

#include <gtest/gtest.h>

#include <atomic>

#include "backup/app_calls.h"
#include "backup/paths.h"
#include "backup/view.h"
#include "base/files.h"
#include "testkit/sandbox.h"

namespace backup {
namespace {

TEST(BackupState, FileKeepsKeyOrderAndNullFilesUntilFilled) {
    testkit::Sandbox sandbox;
    std::atomic<int> changed{0};
    // The handler refers to the local counter, so it has to be replaced before this test returns;
    // the last line does that.
    appCalls().stateChanged.set([&changed] { ++changed; });
    backupState s;
    save(s);
    EXPECT_EQ(testkit::slurp(backupStatePath()), "{\n  \"files\": null,\n  \"enabled\": false\n}");
    // Filled by position, so the values follow the order in which backupState declares its fields.
    s = {{{"/b/a.zip"}}, "/b/n.zip.part", "a.zip", 2, "n.zip", 1741306500, "сломалось", true};
    save(s);
    EXPECT_EQ(
        testkit::slurp(backupStatePath()),
        "{\n  \"files\": [\n    \"/b/a.zip\"\n  ],\n  \"part\": \"/b/n.zip.part\",\n  \"name\": \"a.zip\",\n"
        "  \"fails\": 2,\n  \"fail_name\": \"n.zip\",\n  \"when\": 1741306500,\n"
        "  \"error\": \"сломалось\",\n  \"enabled\": true\n}");
    EXPECT_EQ(testkit::modeOf(backupStatePath()), 0600);
    EXPECT_EQ(loadBackupState(), s);
    EXPECT_EQ(*backupSnapshot(), s);
    // One call for each of the two saves; loading and taking the snapshot add none.
    EXPECT_EQ(changed, 2);
    appCalls().stateChanged.set([] {});
}

TEST(BackupState, BrokenFileReadsAsZero) {
    testkit::Sandbox sandbox;
    // Text that is not JSON, JSON that is not an object, and an object with a field of the wrong
    // type; even the last gives the whole zero record.
    for (const char* text : {"{", "[1]", R"({"fails":"x"})"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(base::mkdirAll(sandbox.dataDir()).ok());
        sandbox.write(backupStatePath(), text);
        EXPECT_EQ(loadBackupState(), backupState{});
    }
}

TEST(SafeName, RefusesWhatIsNotAPlainArchiveName) {
    struct Case {
        const char* name;
        bool safe;
    };
    // The control characters include U+0085, which is two bytes in UTF-8 (C2 85). Refusing single
    // bytes from 80 to 9F would be no substitute: the Cyrillic name that must pass contains such
    // bytes too, as "р" is D1 80.
    const Case cases[] = {
        {"backup-2025-03-07.zip", true},
        {"копия 7 марта.zip", true},
        {"", false},
        {"../x.zip", false},
        {".hidden", false},
        {"a/b.zip", false},
        {"x.part", false},
        {"a:b.zip", false},
        {"a\\b.zip", false},
        {"a*.zip", false},
        {"a?.zip", false},
        {"a\"b", false},
        {"<a>", false},
        {"a|b", false},
        {"..", false},
        {"b.zip\n", false},
        {"a\nb.zip", false},
        {"a\rb.zip", false},
        {"a\tb.zip", false},
        {"a\x1b[2Jb.zip", false},
        {"a\x7f.zip", false},
        {"a\u0085b.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeName(c.name), c.safe);
    }
    EXPECT_TRUE(safePartName("a.zip.part"));
    // The suffix is right here, but what stands before it is a hidden name; the next one is a good
    // name without the suffix.
    EXPECT_FALSE(safePartName(".a.part"));
    EXPECT_FALSE(safePartName("a.zip"));
}

TEST(BackupView, FolderAndStatusLines) {
    testkit::Sandbox sandbox;
    ::setenv("TZ", "Europe/Moscow", 1);
    ::tzset();
    // This is 00:15 UTC, and Moscow is three hours ahead. Setting TZ above makes the expected
    // 03:15 independent of the machine's own zone.
    const int64_t march7at0315 = 1741306500;  // 2025-03-07 03:15 in Moscow
    const std::string home = sandbox.home();
    struct Case {
        const char* label;
        std::string name, error;
        int64_t when;
        std::string folder;
        std::string dir, status;
    };
    // The failed case also has a name, which shows that the error takes precedence. Its folder
    // begins with the text of the home path but is a sibling of it ("x" follows directly), so it
    // must not be shortened to "~/".
    const Case cases[] = {
        {"first", "", "", 0, home + "/Vaultmere Norvessa", "Папка: ~/Vaultmere Norvessa",
         "Первая копия появится после ночного архива."},
        {"taken", "b.zip", "", march7at0315, "/mnt/disk/копии", "Папка: /mnt/disk/копии",
         "Последняя копия 07.03 в 03:15: b.zip."},
        {"failed", "b.zip", "пришло 5 из 9 байт", march7at0315, home + "x/a", "Папка: " + home + "x/a",
         "Не получилось 07.03 в 03:15: пришло 5 из 9 байт. Попробую ещё раз сам."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        backupState state;
        state.Name = c.name;
        state.Error = c.error;
        state.When = c.when;
        auto view = backupView(state, c.folder, true);
        EXPECT_EQ(view.dump(),
                  base::Json({{"on", true}, {"dir", c.dir}, {"status", c.status}, {"busy", true}}).dump());
    }
    EXPECT_EQ(defaultBackupDir(), home + "/Vaultmere Norvessa");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace backup
