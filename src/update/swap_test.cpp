/*
 * Runs the update path inside a sandbox against a local release server: check, download,
 * unpacking, the exchange of bundles and the way back. A table of hostile offers goes through one
 * loop that compares the error text, the file tree, the pending record and the reports sent. The
 * other tests call swapInto, restore or watchedEnvironment directly. The bundle is passed in by
 * hand, so the outcome does not hang on where the test binary lies. The table's rows share one
 * sandbox and one server, so download state is cleared before each row while the list of expected
 * reports keeps growing.
 */
#include "update/swap.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "base/format.h"
#include "testkit/emulation.h"
#include "update/handoff.h"
#include "update/paths.h"
#include "update/release_fixture.h"

namespace update {
namespace {

using make_release::TarWriter;
using testing::Report;

// Every path under root, apart from the agent's data folder and the
// (empty) update root beside the bundle.
std::set<std::string> treeOf(const std::string& root, const std::string& dataDir) {
    // An ordered set makes two snapshots comparable with ==, whatever order the directory walk
    // gives. Only paths count here, not contents, so the loop checks the old executable's text
    // separately.
    std::set<std::string> paths;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        std::string p = it->path().string();
        // Only the update root's own path is left out. Something left inside it, such as "new",
        // still lands in the set and makes the snapshots differ.
        if (p.starts_with(dataDir) || p.ends_with("/.Tolvane-update")) continue;
        paths.insert(p);
    }
    return paths;
}

// A running bundle in the sandbox's ~/Applications, its path resolved.
std::string installedBundle(const testkit::Sandbox& box) {
    // Builds the old bundle with "old" as its program text, which the tests later look for to tell
    // whether the old or the new bundle is in place. The result is resolved because untar needs a
    // destination without links on the way, and because the tests compare record fields with this
    // path literally.
    std::string apps = box.home() + "/Applications";
    EXPECT_FALSE(base::mkdirAll(apps + "/Tolvane.app/Contents/MacOS", 0755));
    box.write(apps + "/Tolvane.app/Contents/MacOS/Tolvane", "old");
    char resolved[PATH_MAX];
    EXPECT_TRUE(::realpath(apps.c_str(), resolved));
    return std::string(resolved) + "/Tolvane.app";
}

// The good bundle's entries come first, so the archive would install but for what more adds, and a
// refusal can only be due to that addition.
void withExecutable(TarWriter& t, const std::function<void(TarWriter&)>& more) {
    testing::goodBundle(t);
    more(t);
}

// One row of the table. entries fills the archive; offer then gets a manifest correctly signed for
// it and may spoil the manifest, the body or neither.
struct Attack {
    const char* name;
    std::function<void(TarWriter&)> entries;
    // Changes the offer after signing; returns the body served.
    std::function<std::string(release::Manifest&, const std::string& archive)> offer;
    std::string want;  // the error, or its beginning when it ends in "…"
    // What this row adds to the server's list, not the whole list. It also stays empty where the
    // archive library words the failure; the loop then checks that report by its status alone.
    std::vector<Report> reports;
    // Set for the truncated body, whose partial file stays on disk. Rows that fail at installing
    // need no flag, since the loop derives that from the error text.
    bool downloadKept = false;
};

// Each row must end with the expected error, the old program in place, no "new" folder and no
// pending record. A row that passes the check goes on to installInto, so early and late refusals
// share the same assertions.
TEST(Swap, RefusesHostileReleasesAndLeavesTheBundleAlone) {
    testkit::Sandbox box;
    testing::ReleaseServer server;
    core::Config cfg;
    cfg.Server = server.url();
    const std::string bundle = installedBundle(box);
    // Lies in the sandbox but outside the bundle, so an absolute entry that got written would show
    // up in the tree comparison.
    const std::string outside = box.path("evil");

    // For rows whose attack is in the archive itself: manifest and body stay matched, so signature
    // and digest pass and the unpacking has to refuse.
    auto served = [](release::Manifest&, const std::string& a) { return a; };
    // Signs the whole manifest anew for another version or platform. The signature is therefore
    // valid, and only the version or platform check is left to refuse it.
    auto signedElse = [](std::string version, std::string platform) {
        return [=](release::Manifest& m, const std::string& a) {
            m = testing::signedFor(a, version, platform);
            return a;
        };
    };
    // The report carries the bare reason, without the "версия 0.9.0 не встала: " that the returned
    // error puts before it.
    auto unpackFail = [](std::string why) {
        return std::vector<Report>{{"0.8.0", "0.9.0", "failed", "архив обновления не распаковался: " + why}};
    };
    const std::string noApp = "в архиве обновления нет Tolvane.app";
    // libarchive's link check starts at "/", which qemu-user opens in the
    // root QEMU_LD_PREFIX names; the folder made through the link fails there.
    const std::string linkRefusal =
        testkit::underEmulation() ? "Failed to create dir …" : "Cannot extract through symlink …";
    // The rows down to "body over size" fail before anything is unpacked; those from "dot-dot
    // name" on pass the check and fail in installInto.
    const Attack attacks[] = {
        {"wrong key",
         testing::goodBundle,
         [](release::Manifest& m, const std::string& a) {
             // The signed text is exactly the manifest's own, so the key is the only thing wrong.
             auto other = make_release::SigningKey::generate();
             m.Sig =
                 base::base64Encode(other->sign(release::Canonical(m.Platform, m.Version, m.SHA256, m.Size)));
             return a;
         },
         "подпись обновления не сходится с нашим ключом",
         {{"0.8.0", "0.9.0", "failed", "подпись обновления не сходится с нашим ключом"}}},
        {"right digest, signature over other text",
         testing::goodBundle,
         [](release::Manifest& m, const std::string& a) {
             // The signature comes from the right key but covers version 0.9.1, while the manifest
             // still says 0.9.0. The digest matches the archive, so a check of the digest alone
             // would let this through.
             release::Manifest other = testing::signedFor(a, "0.9.1");
             m.Sig = other.Sig;
             return a;
         },
         "подпись обновления не сходится с нашим ключом",
         {{"0.8.0", "0.9.0", "failed", "подпись обновления не сходится с нашим ключом"}}},
        {"altered archive",
         testing::goodBundle,
         [](release::Manifest&, const std::string& a) {
             // One flipped bit keeps the length, so the size still agrees and the digest has to
             // catch it.
             std::string altered = a;
             altered[altered.size() / 2] ^= 1;
             return altered;
         },
         "файл обновления 0.9.0 не сходится с подписью (sha256 …",
         {}},
        {"equal version",
         testing::goodBundle,
         signedElse("0.8.0", std::string(core::kUpdatePlatform)),
         "обновление не новее установленной версии: 0.8.0, а стоит 0.8.0",
         {}},
        {"older version",
         testing::goodBundle,
         signedElse("0.7.5", std::string(core::kUpdatePlatform)),
         "обновление не новее установленной версии: 0.7.5, а стоит 0.8.0",
         {}},
        {"built for darwin",
         testing::goodBundle,
         signedElse("0.9.0", "darwin"),
         "обновление собрано для другой системы",
         {{"0.8.0", "0.9.0", "failed", "обновление собрано для другой системы"}}},
        {"truncated body",
         testing::goodBundle,
         [](release::Manifest&, const std::string& a) { return a.substr(0, a.size() / 2); },
         "обновление 0.9.0 не скачалось: пришло …",
         {},
         true},
        {"body over size",
         testing::goodBundle,
         [](release::Manifest&, const std::string& a) { return a + std::string(1 << 20, 'x'); },
         "обновление 0.9.0 не скачалось: файл больше ожидаемого (…",
         {}},
        {"dot-dot name",
         [](TarWriter& t) {
             // Resolved, the name means "evil" beside Tolvane.app, though it begins with the
             // permitted folder. A bare prefix check would accept it.
             withExecutable(t, [](TarWriter& t) { (void)t.addFile("Tolvane.app/../evil", "x"); });
         },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: лишний путь в архиве: "
         "\"Tolvane.app/../evil\"",
         unpackFail("лишний путь в архиве: \"Tolvane.app/../evil\"")},
        {"absolute name",
         [&](TarWriter& t) { withExecutable(t, [&](TarWriter& t) { (void)t.addFile(outside, "x"); }); },
         served,
         base::format("версия 0.9.0 не встала: архив обновления не распаковался: лишний путь в архиве: %q",
                      outside),
         unpackFail(base::format("лишний путь в архиве: %q", outside))},
        {"beside Tolvane.app",
         [](TarWriter& t) { withExecutable(t, [](TarWriter& t) { (void)t.addFile("Other.app/x", "x"); }); },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: лишний путь в архиве: \"Other.app/x\"",
         unpackFail("лишний путь в архиве: \"Other.app/x\"")},
        {"link to /etc",
         [](TarWriter& t) {
             // The link's own name lies inside the bundle; only its target leads out, so the
             // target has to be checked as well.
             withExecutable(t, [](TarWriter& t) { (void)t.addSymlink("Tolvane.app/etc", "/etc"); });
         },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: ссылка наружу в архиве: "
         "\"Tolvane.app/etc\"",
         unpackFail("ссылка наружу в архиве: \"Tolvane.app/etc\"")},
        {"link with dot-dot",
         [](TarWriter& t) {
             // Counted from Tolvane.app, the target goes into Contents, back to Tolvane.app, up to
             // the unpacking folder and then one above it. It neither starts with "/" nor with
             // "..", so only following the steps shows that it leaves.
             withExecutable(t,
                            [](TarWriter& t) { (void)t.addSymlink("Tolvane.app/up", "Contents/../../.."); });
         },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: ссылка наружу в архиве: "
         "\"Tolvane.app/up\"",
         unpackFail("ссылка наружу в архиве: \"Tolvane.app/up\"")},
        {"hard link as the program",
         [](TarWriter& t) {
             (void)t.addFolder("Tolvane.app/Contents/MacOS");
             (void)t.addHardlink("Tolvane.app/Contents/MacOS/Tolvane", "/bin/sh");
         },
         served,
         "версия 0.9.0 не встала: " + noApp,
         {{"0.8.0", "0.9.0", "failed", noApp}}},
        {"Tolvane.app itself a link",
         [](TarWriter& t) {
             (void)t.addFolder("Tolvane.app.real/Contents/MacOS");
             (void)t.addSymlink("Tolvane.app", "Tolvane.app.real");
         },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: лишний путь в архиве: "
         "\"Tolvane.app.real/Contents/MacOS/\"",
         unpackFail("лишний путь в архиве: \"Tolvane.app.real/Contents/MacOS/\"")},
        {"Tolvane.app a link, then written through",
         [](TarWriter& t) {
             (void)t.addSymlink("Tolvane.app", "x");
             (void)t.addFile("Tolvane.app/Contents/MacOS/Tolvane", "#!/bin/sh\n", 0755);
         },
         served,
         "версия 0.9.0 не встала: архив обновления не распаковался: " + linkRefusal,
         {}},
        {"no executable",
         [](TarWriter& t) { (void)t.addFile("Tolvane.app/Contents/Info.txt", "i"); },
         served,
         "версия 0.9.0 не встала: " + noApp,
         {{"0.8.0", "0.9.0", "failed", noApp}}},
        {"no x bit",
         [](TarWriter& t) { (void)t.addFile("Tolvane.app/Contents/MacOS/Tolvane", "#!/bin/sh\n", 0644); },
         served,
         "версия 0.9.0 не встала: " + noApp,
         {{"0.8.0", "0.9.0", "failed", noApp}}},
    };

    const std::string root = base::dirName(bundle) + "/.Tolvane-update";
    // Grows from row to row, because the server's list is compared from its beginning each time.
    std::vector<Report> wantReports;
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        // A failed install keeps its verified archive, and most rows offer 0.9.0, so without this
        // the next row would find the previous row's file under the same download path.
        std::filesystem::remove_all(updateDir());
        std::string archive = testing::archiveOf(box, attack.entries);
        ::unlink(box.path("made.tar.gz").c_str());
        // Signed correctly first; offer then works on this manifest, and the server hands out the
        // result.
        release::Manifest m = testing::signedFor(archive);
        std::string body = attack.offer(m, archive);
        server.offerRelease(body, m);
        // Taken after the archive has been made and its file removed, so the later comparison sees
        // only what the update itself left behind.
        const auto before = treeOf(box.root(), box.dataDir());

        base::Error err;
        ::testing::internal::CaptureStdout();
        err = checkUpdate(cfg, true);
        ::testing::internal::GetCapturedStdout();
        // Refusals of signature, version, platform, size and digest have to come from checkUpdate:
        // a failing downloadUpdate here would end the test at the assertion.
        if (err.ok()) {
            auto download = downloadUpdate(cfg, m);
            ASSERT_TRUE(download);
            err = installInto(cfg, {bundle, true}, std::move(*download), m);
        }

        // Such rows end in a digest, a byte count or library text, so only the beginning is
        // compared. The "…" takes three bytes in UTF-8, hence the cut by its size and not by one.
        if (attack.want.ends_with("…")) {
            std::string head = attack.want.substr(0, attack.want.size() - std::string("…").size());
            EXPECT_TRUE(err.text().starts_with(head)) << err.text();
        } else {
            EXPECT_EQ(err.text(), attack.want);
        }
        EXPECT_EQ(testkit::slurp(bundle + "/Contents/MacOS/Tolvane"), "old");
        EXPECT_EQ(treeOf(box.root(), box.dataDir()), before) << "nothing made outside R/new, which is gone";
        EXPECT_FALSE(base::pathExists(root + "/new"));
        EXPECT_FALSE(readPending());
        // A verified archive that would not install stays for the next try.
        bool installFailed = attack.want.starts_with("версия");
        // For "wrong key" both sides of the "or" are false and the file must be absent. For "no x
        // bit" the error starts with "версия", so the file must still be there.
        EXPECT_EQ(base::pathExists(downloadPath("0.9.0")), attack.downloadKept || installFailed);
        wantReports.insert(wantReports.end(), attack.reports.begin(), attack.reports.end());
        // An install failure with no listed report means the library chose the wording. One report
        // more than listed is then expected.
        bool wordedByLibarchive = installFailed && attack.reports.empty();
        auto got = server.reports(wantReports.size() + (wordedByLibarchive ? 1 : 0));
        if (wordedByLibarchive) {
            ASSERT_EQ(got.size(), wantReports.size() + 1);
            EXPECT_EQ(got.back().status, "failed");
            // Takes the report as it came into the expected list; otherwise the full comparison in
            // the following rows would fail.
            wantReports.push_back(got.back());
        } else {
            // Compares the whole list, so a report from a row that should send none also fails
            // here.
            EXPECT_EQ(got, wantReports);
        }
    }
}

// Follows a good release through the exchange, the stored record and the rollback.
TEST(Swap, SwapsTheBundleAndKeepsThePreviousOne) {
    testkit::Sandbox box;
    const std::string bundle = installedBundle(box);
    // Names start with "./" as tar writes them for a folder packed from within, and must count as
    // lying under Tolvane.app. The modes are wider than an installed file should have.
    std::string archive = testing::archiveOf(box, [](TarWriter& t) {
        (void)t.addFolder("./Tolvane.app/Contents/MacOS");
        (void)t.addFile("./Tolvane.app/Contents/MacOS/Tolvane", "new", 0775);
        (void)t.addSymlink("./Tolvane.app/Contents/current", "MacOS/Tolvane");
        (void)t.addFile("./Tolvane.app/Contents/setuid", "s", 04777);
    });
    box.write(box.path("r.tar.gz"), archive);
    auto p = swapInto({bundle, true}, box.path("r.tar.gz"), testing::signedFor(archive));
    ASSERT_TRUE(p) << p.error().text();
    const std::string root = base::dirName(bundle) + "/.Tolvane-update";
    EXPECT_EQ(p->From, "0.8.0");
    EXPECT_EQ(p->To, "0.9.0");
    EXPECT_EQ(p->Cur, bundle);
    EXPECT_EQ(p->Prev, root + "/previous/Tolvane.app");
    EXPECT_EQ(p->Exe, bundle + "/Contents/MacOS/Tolvane");
    EXPECT_EQ(testkit::slurp(p->Exe), "new");
    // 0775 in the archive arrives as 0755: write permission for the group is dropped.
    EXPECT_EQ(testkit::modeOf(p->Exe), 0755);
    // 04777 arrives as 0755, losing the set-user-ID bit and write permission for group and others.
    EXPECT_EQ(testkit::modeOf(bundle + "/Contents/setuid"), 0755);
    // Reads through the relative link, which shows that links staying inside the bundle are kept
    // and still resolve after the move.
    EXPECT_EQ(testkit::slurp(bundle + "/Contents/current"), "new");
    EXPECT_EQ(testkit::slurp(p->Prev + "/Contents/MacOS/Tolvane"), "old");
    EXPECT_FALSE(base::pathExists(root + "/new"));
    // The record on disk must agree with the returned one, as a later start has only the stored
    // copy to go by.
    auto stored = readPending();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->To, "0.9.0");
    EXPECT_EQ(stored->Prev, p->Prev);

    // Rolling back puts the old bundle in place again.
    Pending record = *p;
    // restore may rewrite the record's Exe, so it works on a copy.
    ASSERT_FALSE(restore(record));
    EXPECT_EQ(testkit::slurp(bundle + "/Contents/MacOS/Tolvane"), "old");
    EXPECT_FALSE(base::pathExists(root + "/bad"));
}

// When the record cannot be stored, the old program must be in place and the unpacked bundle gone.
TEST(Swap, ARecordThatCannotBeWrittenStopsTheSwap) {
    testkit::Sandbox box;
    const std::string bundle = installedBundle(box);
    std::string archive = testing::archiveOf(box, testing::goodBundle);
    box.write(box.path("r.tar.gz"), archive);
    box.write(pendingPath() + "/in-the-way", "");  // a folder where the record goes
    auto p = swapInto({bundle, true}, box.path("r.tar.gz"), testing::signedFor(archive));
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().text().find("update-pending.json"), std::string::npos) << p.error().text();
    EXPECT_EQ(testkit::slurp(bundle + "/Contents/MacOS/Tolvane"), "old");
    EXPECT_FALSE(base::pathExists(base::dirName(bundle) + "/.Tolvane-update/new"));
}

// The archive is a lone "x" and the manifest has only a version, so the expected texts can appear
// only if the bundle's location is judged before either is looked at.
TEST(Swap, RefusesOutsideAnInstalledBundle) {
    testkit::Sandbox box;
    box.write(box.path("r.tar.gz"), "x");
    release::Manifest m;
    m.Version = "0.9.0";
    struct Case {
        install::Bundle self;
        std::string want;
    };
    const Case cases[] = {
        {{"/usr/bin/Tolvane", false}, "программа запущена не из Tolvane.app — обновляется только программа"},
        {{"/media/u/stick/Tolvane.app", true},
         "программа открыта не из «~/Applications» — обновится, когда её туда перетащат"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.self.path);
        EXPECT_EQ(swapInto(c.self, box.path("r.tar.gz"), m).error().text(), c.want);
    }
}

// The record names Tolvane as the program, but the kept bundle holds zentrel. restore must take
// the name from the bundle it puts back and write it into Exe, or the hand-over would start a file
// that does not exist.
TEST(Restore, StartsAnEarlierVersionsExecutable) {
    testkit::Sandbox box;
    std::string root = box.path(".Tolvane-update");
    std::string cur = box.path("Tolvane.app");
    ASSERT_FALSE(base::mkdirAll(root + "/previous/Tolvane.app/Contents/MacOS"));
    box.write(root + "/previous/Tolvane.app/Contents/MacOS/zentrel", "older");
    Pending p{"0.7.0", "0.8.0", cur, root + "/previous/Tolvane.app", cur + "/Contents/MacOS/Tolvane",
              "app",   0,       0};
    // Cur is missing: the restore goes on.
    ASSERT_FALSE(restore(p));
    EXPECT_EQ(p.Exe, cur + "/Contents/MacOS/zentrel");
    EXPECT_EQ(testkit::slurp(p.Exe), "older");
}

// Values already present, even an empty one, are removed before the two settings are appended, so
// each name occurs once. The other variables keep their order.
TEST(Handoff, EnvironmentNamesTheWatchdogOnce) {
    auto env = watchedEnvironment({"A=1", "TOLVANE_WATCHDOG=0", "TOLVANE_QUIET=", "B=2"});
    EXPECT_EQ(env, (std::vector<std::string>{"A=1", "B=2", "TOLVANE_WATCHDOG=1", "TOLVANE_QUIET=1"}));
}

}  // namespace
}  // namespace update
