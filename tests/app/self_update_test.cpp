#include "app/self_update.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;

TEST(SelfUpdate, TheVerifiedProgramTakesThePathAndTheOldOneIsKeptBesideIt) {
    TempDir dir;
    dir.Write("weighstation", "old program");
    dir.Write("tmp/download", "new program");
    std::string executable = dir.File("weighstation");
    ASSERT_TRUE(ReplaceExecutable(dir.File("tmp/download"), executable));
    EXPECT_EQ(dir.Read("weighstation"), "new program");
    EXPECT_EQ(dir.Read("weighstation.bak"), "old program");
    EXPECT_FALSE(fs::exists(executable + ".new"));
    EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec, fs::perms::none);

    // A second update replaces the backup with the program it replaces.
    dir.Write("tmp/download", "newer program");
    ASSERT_TRUE(ReplaceExecutable(dir.File("tmp/download"), executable));
    EXPECT_EQ(dir.Read("weighstation"), "newer program");
    EXPECT_EQ(dir.Read("weighstation.bak"), "new program");
}

TEST(SelfUpdate, AMissingOrEmptyDownloadLeavesTheProgramAlone) {
    TempDir dir;
    dir.Write("weighstation", "old program");
    dir.Write("tmp/empty", "");
    for (const char* download : {"tmp/missing", "tmp/empty", "tmp"}) {
        TResult result = ReplaceExecutable(dir.File(download), dir.File("weighstation"));
        EXPECT_FALSE(result) << download;
        EXPECT_FALSE(result.Message.empty()) << download;
        EXPECT_EQ(dir.Read("weighstation"), "old program") << download;
        EXPECT_FALSE(fs::exists(dir.File("weighstation.bak"))) << download;
    }
}

TEST(SelfUpdate, TheRunningProgramKnowsItsOwnPath) {
    EXPECT_EQ(fs::path(OwnExecutablePath()).filename(), "app_tests");
}

} // namespace
} // namespace ws
