/*
 * Tests the release tool in sandbox folders: signatures against known vectors, key files on disk,
 * the contents of a packed archive and packing that repeats byte for byte. Archives are read back
 * with libarchive, and the finished manifest goes through release::Check. writeKeyPair, mkdirAll
 * and packBundle return an error that is true when something failed, so ASSERT_FALSE on them means
 * success.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>

#include <algorithm>
#include <map>
#include <vector>

#include "base/encoding.h"
#include "base/files.h"
#include "make_release.h"
#include "release/check.h"
#include "tar_writer.h"
#include "testkit/sandbox.h"

namespace make_release {
namespace {

// Ed25519 signatures are deterministic: the same seed and message give the same 64 bytes, so they
// can be compared exactly. The first case signs an empty message, the second a single byte.
TEST(Signing, MatchesRfc8032Vectors) {
    struct Case {
        const char* seed;
        const char* pub;
        std::string message;
        const char* sig;
    };
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25"
         "bf5f0595bbe"
         "24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387"
         "b2eaeb43"
         "02aeeb00d291612bb0c00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pub);
        auto key = SigningKey::fromSeed(*base::hexDecode(c.seed));
        ASSERT_TRUE(key);
        EXPECT_EQ(base::hexEncode(key->publicKey()), c.pub);
        EXPECT_EQ(base::hexEncode(key->sign(c.message)), c.sig);
        EXPECT_TRUE(base::ed25519Verify(key->publicKey(), c.message, key->sign(c.message)));
    }
}

TEST(Keygen, WritesAPairAndKeepsAnExistingKey) {
    testkit::Sandbox box;
    std::string dir = box.path("key");
    ASSERT_FALSE(writeKeyPair(dir));
    // The private key may be read and written by its owner only.
    EXPECT_EQ(testkit::modeOf(dir + "/update.key"), 0600);
    std::string pub = testkit::slurp(dir + "/update.pub");
    ASSERT_EQ(pub.size(), 45u);
    auto key = SigningKey::read(dir + "/update.key");
    ASSERT_TRUE(key);
    // The two files must belong together: the public key derived from update.key equals the one
    // parsed from update.pub.
    EXPECT_EQ(*release::ParsePublicKey(pub), key->publicKey());

    // A second run in the same folder must fail and leave the key's bytes alone. A replaced key
    // could no longer sign for the public key already handed out.
    std::string before = testkit::slurp(dir + "/update.key");
    EXPECT_TRUE(writeKeyPair(dir));
    EXPECT_EQ(testkit::slurp(dir + "/update.key"), before);
}

// Flattens an archive into a map that can be compared in one step. The map sorts by name, so it
// says nothing of the order of entries; archiveOrder() is for that. An archive that doesn't open
// gives an empty map.
std::map<std::string, std::string> listArchive(const std::string& path) {
    std::map<std::string, std::string> entries;  // name -> "mode content" or "-> target"
    archive* a = archive_read_new();
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) return entries;
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        std::string name = archive_entry_pathname(e);
        // A link has a target instead of content, so it is recorded and skipped before the size is
        // read.
        if (archive_entry_filetype(e) == AE_IFLNK) {
            entries[name] = std::string("-> ") + archive_entry_symlink(e);
            continue;
        }
        // The header gives the size in advance. A folder has none, so its value is the mode and a
        // trailing space, "755 ".
        std::string content(static_cast<size_t>(archive_entry_size(e)), '\0');
        if (!content.empty()) archive_read_data(a, content.data(), content.size());
        char mode[8];
        // Octal without a leading zero: 0755 becomes "755".
        std::snprintf(mode, sizeof mode, "%o", archive_entry_perm(e));
        entries[name] = std::string(mode) + " " + content;
    }
    archive_read_free(a);
    return entries;
}

TEST(MakeRelease, PacksUnderTolvaneAppAndSignsTheArchive) {
    testkit::Sandbox box;
    std::string app = box.path("build/Tolvane.app");
    ASSERT_FALSE(base::mkdirAll(app + "/Contents/MacOS", 0755));
    box.write(app + "/Contents/MacOS/Tolvane", "#!/bin/sh\n");
    ::chmod((app + "/Contents/MacOS/Tolvane").c_str(), 0755);
    box.write(app + "/Contents/Info.txt", "info");
    // The target is relative to the link's own folder and must be packed as written, not followed
    // or resolved.
    ASSERT_EQ(::symlink("MacOS/Tolvane", (app + "/Contents/link").c_str()), 0);

    auto key = SigningKey::generate();
    ASSERT_TRUE(key);
    ReleaseOptions options{app, box.path("r.tar.gz"), "0.9.0", "linux", "/releases/r.tar.gz"};
    auto m = makeRelease(*key, options);
    ASSERT_TRUE(m) << m.error().text();

    // Names start at Tolvane.app; the "build" folder above it must not appear.
    std::map<std::string, std::string> want = {
        {"Tolvane.app", "755 "},
        {"Tolvane.app/Contents", "755 "},
        {"Tolvane.app/Contents/MacOS", "755 "},
        {"Tolvane.app/Contents/MacOS/Tolvane", "755 #!/bin/sh\n"},
        {"Tolvane.app/Contents/Info.txt", "644 info"},
        {"Tolvane.app/Contents/link", "-> MacOS/Tolvane"},
    };
    // Turns "Tolvane.app/Contents/" into "Tolvane.app/Contents", so the comparison doesn't depend
    // on how folders are written.
    std::map<std::string, std::string> got;  // folder names without their trailing slash
    for (auto& [name, value] : listArchive(options.archivePath))
        got[name.ends_with('/') ? name.substr(0, name.size() - 1) : name] = value;
    EXPECT_EQ(got, want);

    // Size and digest are worked out again from the file on disk and must match the manifest.
    auto bytes = base::readFile(options.archivePath);
    EXPECT_EQ(m->Size, static_cast<int64_t>(bytes->size()));
    EXPECT_EQ(m->SHA256, base::hexEncode(base::sha256(*bytes)));
    EXPECT_EQ(m->URL, "/releases/r.tar.gz");
    EXPECT_FALSE(release::Check(key->publicKey(), "linux", "0.8.0", *m)) << "signed as the agent checks";
}

// Keeps the names in the order they are stored, with trailing slashes left on.
std::vector<std::string> archiveOrder(const std::string& path) {
    std::vector<std::string> names;
    archive* a = archive_read_new();
    archive_read_support_filter_gzip(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) return names;
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) names.push_back(archive_entry_pathname(e));
    archive_read_free(a);
    return names;
}

// Anyone who builds the same tree gets the same archive and so its digest:
// neither the files' times, the order they were made in, nor the time of
// packing reach the bytes.
TEST(MakeRelease, TheSameTreePacksToTheSameBytes) {
    testkit::Sandbox box;
    const std::vector<std::string> files = {"Contents/MacOS/Tolvane", "Contents/Frameworks/libb.so",
                                            "Contents/Frameworks/liba.so", "Contents/Resources/z.txt"};
    // The ASSERT macros return from this lambda only, which is why it returns nothing; a failed
    // step ends the making of that tree, not the test.
    auto makeTree = [&](const std::string& app, bool reversed, time_t mtime) {
        std::vector<std::string> order = files;
        if (reversed) std::ranges::reverse(order);
        for (const std::string& f : order) {
            std::string path = app + "/" + f;
            ASSERT_FALSE(base::mkdirAll(path.substr(0, path.rfind('/')), 0755));
            box.write(path, f);
            // The first entry is the access time, the second the modification time. They are set
            // after the write, which would otherwise replace them with the current time.
            timespec times[2] = {{mtime, 0}, {mtime, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
    };
    // The trees hold the same files but differ in the order of creation and in file times. Both
    // top folders are called Tolvane.app, since that name goes into the archive.
    makeTree(box.path("one/Tolvane.app"), false, 1'000'000'000);
    makeTree(box.path("two/Tolvane.app"), true, 1'700'000'000);
    ASSERT_FALSE(packBundle(box.path("one/Tolvane.app"), box.path("one.tar.gz")));
    ASSERT_FALSE(packBundle(box.path("two/Tolvane.app"), box.path("two.tar.gz")));

    EXPECT_EQ(testkit::slurp(box.path("one.tar.gz")), testkit::slurp(box.path("two.tar.gz")));
    std::vector<std::string> order = archiveOrder(box.path("one.tar.gz"));
    EXPECT_TRUE(std::ranges::is_sorted(order)) << testing::PrintToString(order);
    // Four files and five folders: Tolvane.app, Contents, and MacOS, Frameworks and Resources
    // inside it.
    EXPECT_EQ(order.size(), 9u);
    std::string bytes = testkit::slurp(box.path("one.tar.gz"));
    ASSERT_GE(bytes.size(), 8u);
    // Bytes 4 to 7 of a gzip file hold its modification time, and zero means none is given. The
    // size check above keeps substr within the string.
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "the gzip header's time";
}

}  // namespace
}  // namespace make_release
