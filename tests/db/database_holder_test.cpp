#include "competition_file.h"
#include "isql_process.h"

#include "db/competition_schema.h"
#include "db/database_holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ws::testing {
namespace {

class HolderTest : public CompetitionFileTest {};

TEST_F(HolderTest, HeldFileServesShortConnectionsAndIsFreedByRelease) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    EXPECT_EQ(holder.HeldFile(), File);
    AddTeam(1, "Pike");
    EXPECT_EQ(Text("SELECT T_NAME FROM TEAM"), "Pike");
    EXPECT_FALSE(OtherProcessCanOpen(File)) << "the holder keeps the file open";

    holder.Release();
    EXPECT_EQ(holder.HeldFile(), "");
    std::string output;
    EXPECT_TRUE(OtherProcessCanOpen(File, &output)) << output;
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(File, error)) << error.message();
}

// Connections to a held file hand their attachments on; none may outlive the release.
TEST_F(HolderTest, ConnectionStillOpenAtReleaseDoesNotKeepTheFileAfterwards) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    AddTeam(1, "Pike");
    {
        TfbConnection busy(Info);
        ASSERT_TRUE(busy.OpenQuery("SELECT T_NAME FROM TEAM"));
        holder.Release();
        EXPECT_EQ(busy.AsString(0), "Pike");
    }
    EXPECT_TRUE(OtherProcessCanOpen(File));
}

// A refresh holds the file the station already holds: it takes an idle attachment instead of
// opening the file again each time.
TEST_F(HolderTest, HoldingAFileHeldElsewhereOpensNoAttachmentOfItsOwn) {
    TDatabaseHolder station;
    ASSERT_TRUE(station.Hold(File));
    const std::string lastAttachment = "SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS";
    const long long before = std::stoll(Text(lastAttachment));
    long long last = before;
    for (int refresh = 0; refresh < 3; ++refresh) {
        TDatabaseHolder holder;
        ASSERT_TRUE(holder.Hold(File));
        last = std::max(last, std::stoll(Text(lastAttachment)));
    }
    // At most the one attachment the refreshes' own queries needed besides the idle one.
    EXPECT_LE(last, before + 1);
    station.Release();
    EXPECT_TRUE(OtherProcessCanOpen(File)) << "the last release let go of every attachment";
}

TEST_F(HolderTest, HeldFileKeepsServingAfterFailedStatements) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    AddTeam(1, "Pike");
    for (int round = 0; round < 3; ++round) {
        std::string error = ExecFails("INSERT INTO TEAM (T_ID) VALUES (1)");
        EXPECT_NE(error.find("PRIMARY or UNIQUE KEY"), std::string::npos) << error;
        TfbConnection db(Info);
        EXPECT_FALSE(db.OpenQuery("SELECT NOTHING FROM TEAM"));
        EXPECT_EQ(Text("SELECT COUNT(*) FROM TEAM"), "1");
    }
}

TEST_F(HolderTest, HeldFileCanBeUpgradedWhenOpened) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    Exec("DROP PROCEDURE CATEGORYWINNERS");
    Exec("UPDATE COMPETITION SET C_VERSION = '16.1'");
    CheckDatabaseVersion(File);
    EXPECT_EQ(Text("SELECT C_VERSION FROM COMPETITION"), "16.22");
    EXPECT_EQ(Text("SELECT COUNT(*) FROM CATEGORYWINNERS(1) p"), "0");
}

TEST_F(HolderTest, HoldingAnotherFileLetsGoOfTheFirst) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    std::string second = Dir.File("second.FDB"), error;
    ASSERT_TRUE(CreateCompetitionDatabase(second, error)) << error;
    ASSERT_TRUE(holder.Hold(second));
    EXPECT_EQ(holder.HeldFile(), second);
    EXPECT_TRUE(OtherProcessCanOpen(File));
}

TEST_F(HolderTest, FileThatCannotBeOpenedIsNotHeld) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File));
    TResult result = holder.Hold(Dir.File("missing.FDB"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.ErrorClass, "FbException");
    EXPECT_NE(result.Message.find("missing.FDB"), std::string::npos) << result.Message;
    EXPECT_EQ(holder.HeldFile(), "");
    EXPECT_TRUE(OtherProcessCanOpen(File)) << "the previous file was let go";
}

} // namespace
} // namespace ws::testing
