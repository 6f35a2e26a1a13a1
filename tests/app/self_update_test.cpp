/*
 * Tests ReplaceExecutable on files in a temporary directory. A download whose signed statement
 * matches its bytes takes the program's path and leaves the replaced program beside it as .bak.
 * Missing, empty, directory, mismatched or unsigned downloads leave the program untouched and give
 * a message. The last test checks that OwnExecutablePath names the test binary.
 */
#include "app/self_update.h"
#include "support/program_state.h"
#include "testkit/standin_service.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

namespace fs = std::filesystem;
using testkit::TempDir;

// The trust of an update signed for these bytes, one version above this program's.
struct SignedUpdate {
    // The public key is written once, and every statement made by For is signed by the same
    // signer.
    explicit SignedUpdate(const TempDir& dir) : keyFile(dir.File("update.pem")) {
        signer.WritePublicKey(keyFile);
    }
    TUpdateTrust For(const std::string& bytes) const {
        // stoll needs VersionControl to be numeric text: "41" gives a statement for version 42.
        return {signer.Statement(bytes, std::stoll(VersionControl()) + 1), keyFile,
                VersionControl()};
    }
    testkit::UpdateSigner signer;
    std::string keyFile;
};

TEST(SelfUpdate, TheVerifiedProgramTakesThePathAndTheOldOneIsKeptBesideIt) {
    TempDir dir;
    dir.Write("weighstation", "old program");
    dir.Write("tmp/download", "new program");
    std::string executable = dir.File("weighstation");
    SignedUpdate update(dir);
    // ASSERT stops the test here if the replacement fails, since the later checks would mean
    // nothing.
    ASSERT_TRUE(ReplaceExecutable(dir.File("tmp/download"), executable, update.For("new program")));
    EXPECT_EQ(dir.Read("weighstation"), "new program");
    EXPECT_EQ(dir.Read("weighstation.bak"), "old program");
    // No staging file is left behind after the replacement.
    EXPECT_FALSE(fs::exists(executable + ".new"));
    // The installed program must be executable by its owner.
    EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec, fs::perms::none);

    // A second update replaces the backup with the program it replaces.
    dir.Write("tmp/download", "newer program");
    ASSERT_TRUE(
        ReplaceExecutable(dir.File("tmp/download"), executable, update.For("newer program")));
    EXPECT_EQ(dir.Read("weighstation"), "newer program");
    EXPECT_EQ(dir.Read("weighstation.bak"), "new program");
}

TEST(SelfUpdate, AMissingEmptyOrUnsignedDownloadLeavesTheProgramAlone) {
    TempDir dir;
    dir.Write("weighstation", "old program");
    dir.Write("tmp/empty", "");
    dir.Write("tmp/other", "another program");
    SignedUpdate update(dir);
    // "tmp" is a directory, and "tmp/other" holds bytes other than the "new program" the statement
    // was signed for.
    for (const char* download : {"tmp/missing", "tmp/empty", "tmp", "tmp/other"}) {
        TResult result = ReplaceExecutable(dir.File(download), dir.File("weighstation"),
                                           update.For("new program"));
        EXPECT_FALSE(result) << download;
        EXPECT_FALSE(result.Message.empty()) << download;
        EXPECT_EQ(dir.Read("weighstation"), "old program") << download;
        // A failure creates neither a backup nor a staging file.
        EXPECT_FALSE(fs::exists(dir.File("weighstation.bak"))) << download;
        EXPECT_FALSE(fs::exists(dir.File("weighstation.new"))) << download;
    }
    // Without the statement the download kept beside it, nothing is trusted.
    dir.Write("tmp/download", "new program");
    EXPECT_FALSE(ReplaceExecutable(dir.File("tmp/download"), dir.File("weighstation")));
    EXPECT_EQ(dir.Read("weighstation"), "old program");
}

TEST(SelfUpdate, TheRunningProgramKnowsItsOwnPath) {
    // The test binary is built as app_tests, so its own path must end in that name.
    EXPECT_EQ(fs::path(OwnExecutablePath()).filename(), "app_tests");
}

} // namespace
} // namespace ws
