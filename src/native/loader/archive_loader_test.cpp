// The archive area of the program with no module beside it: this test's own
// folder holds none.
#include <gtest/gtest.h>

#include <string>

#include "native/loader/archive_loader.h"

namespace {

// Looks for the fixed opening and the module's file name, leaving the rest of the loader's wording
// free.
void expectTheReason(const char* text) {
    const std::string said = text;
    EXPECT_TRUE(said.starts_with("модуль архивов не загрузился (")) << said;
    EXPECT_NE(said.find("libtolvane-archive.so"), std::string::npos) << said;
}

TEST(ArchiveModule, AMissingModuleFailsEveryCallWithTheReason) {
    const zt_archive_area* area = native::archiveModule();
    // The first round attempts the load and the second uses the remembered failure; both must give
    // the same kind of reason.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        char what[512] = "";
        EXPECT_EQ(area->untar("/nonexistent.tar.gz", "/tmp", "Tolvane.app", what, sizeof what),
                  ZT_ARCHIVE_FAILED);
        expectTheReason(what);
        char err[512] = "";
        bool wrote = false;
        const zt_archive_file file{"report.json", reinterpret_cast<const uint8_t*>("{}"), 2};
        // The area takes a plain function pointer, so the lambda captures nothing and reaches the
        // flag through ctx.
        auto write = [](void* ctx, const uint8_t*, int32_t) { *static_cast<bool*>(ctx) = true; };
        EXPECT_EQ(area->zip(&file, 1, 0, write, &wrote, err, sizeof err), 0);
        expectTheReason(err);
        EXPECT_FALSE(wrote);
    }
}

}  // namespace
