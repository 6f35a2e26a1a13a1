/*
 * Tests TDatabaseHolder, which keeps a competition file open so other processes cannot open it
 * while short connections in this process keep working. Each test holds the fixture's file and
 * works with it through the usual helpers. It then calls OtherProcessCanOpen, which starts an
 * isql-fb process, to see whether the file has been let go.
 */
#include "db/fb_connection.h"
#include "isql_process.h"
#include "testkit/competition_file.h"

#include "db/competition_schema.h"
#include "db/database_holder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ws {
namespace {

class HolderTest : public testkit::TCompetitionFileTest {};

TEST_F(HolderTest, HeldFileServesShortConnectionsAndIsFreedByRelease) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    EXPECT_EQ(holder.HeldFile(), File());
    AddTeam({.Id = 1, .Name = "Pike"});
    EXPECT_EQ(Value("SELECT T_NAME FROM TEAM"), "Pike");
    EXPECT_FALSE(testkit::OtherProcessCanOpen(File())) << "the holder keeps the file open";

    // After Release the held name is empty, another process can open the file, and the file can be
    // removed.
    holder.Release();
    EXPECT_EQ(holder.HeldFile(), "");
    std::string output;
    EXPECT_TRUE(testkit::OtherProcessCanOpen(File(), &output)) << output;
    std::error_code error;
    EXPECT_TRUE(std::filesystem::remove(File(), error)) << error.message();
}

// Connections to a held file hand their attachments on; none may outlive the release.
TEST_F(HolderTest, ConnectionStillOpenAtReleaseDoesNotKeepTheFileAfterwards) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    AddTeam({.Id = 1, .Name = "Pike"});
    {
        TfbConnection busy(Info());
        ASSERT_TRUE(busy.OpenQuery("SELECT T_NAME FROM TEAM"));
        // Release runs while the query is still open; the fetched row stays readable, and once
        // busy goes out of scope the file must be free.
        holder.Release();
        EXPECT_EQ(busy.AsString(0), "Pike");
    }
    EXPECT_TRUE(testkit::OtherProcessCanOpen(File()));
}

// A refresh holds the file the station already holds: it takes an idle attachment instead of
// opening the file again each time.
TEST_F(HolderTest, HoldingAFileHeldElsewhereOpensNoAttachmentOfItsOwn) {
    TDatabaseHolder station;
    ASSERT_TRUE(station.Hold(File()));
    const std::string lastAttachment = "SELECT MAX(MON$ATTACHMENT_ID) FROM MON$ATTACHMENTS";
    // Attachment ids grow with each new attachment, so the highest id seen across the refreshes
    // bounds how many were opened.
    const long long before = std::stoll(Value(lastAttachment));
    long long last = before;
    for (int refresh = 0; refresh < 3; ++refresh) {
        TDatabaseHolder holder;
        ASSERT_TRUE(holder.Hold(File()));
        last = std::max(last, std::stoll(Value(lastAttachment)));
    }
    // At most the one attachment the refreshes' own queries needed besides the idle one.
    EXPECT_LE(last, before + 1);
    station.Release();
    EXPECT_TRUE(testkit::OtherProcessCanOpen(File()))
        << "the last release let go of every attachment";
}

TEST_F(HolderTest, HeldFileKeepsServingAfterFailedStatements) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    AddTeam({.Id = 1, .Name = "Pike"});
    for (int round = 0; round < 3; ++round) {
        // A duplicate key and a query on an unknown column both fail, and the count shows the held
        // file still answers after each round.
        std::string error = ExecError("INSERT INTO TEAM (T_ID) VALUES (1)");
        EXPECT_NE(error.find("PRIMARY or UNIQUE KEY"), std::string::npos) << error;
        TfbConnection db(Info());
        EXPECT_FALSE(db.OpenQuery("SELECT NOTHING FROM TEAM"));
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TEAM"), "1");
    }
}

TEST_F(HolderTest, HeldFileCanBeUpgradedWhenOpened) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    // The upgrade must run on a file this process is already holding.
    Exec("DROP PROCEDURE CATEGORYWINNERS");
    Exec("UPDATE COMPETITION SET C_VERSION = '16.1'");
    CheckDatabaseVersion(File());
    EXPECT_EQ(Value("SELECT C_VERSION FROM COMPETITION"), "16.22");
    // The recreated procedure must be callable, and with no teams it returns no rows.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CATEGORYWINNERS(1) p"), "0");
}

TEST_F(HolderTest, HoldingAnotherFileLetsGoOfTheFirst) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    // Holding a second file must drop the first, which another process can then open.
    std::string second = Dir().File("second.FDB");
    TValueOr<std::string> created = CreateCompetitionDatabase(second);
    ASSERT_TRUE(created) << created.Message();
    ASSERT_TRUE(holder.Hold(second));
    EXPECT_EQ(holder.HeldFile(), second);
    EXPECT_TRUE(testkit::OtherProcessCanOpen(File()));
}

TEST_F(HolderTest, FileThatCannotBeOpenedIsNotHeld) {
    TDatabaseHolder holder;
    ASSERT_TRUE(holder.Hold(File()));
    // A failed Hold still drops the file held before and leaves nothing held, and its error names
    // the missing file.
    TResult result = holder.Hold(Dir().File("missing.FDB"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Kind, TErrorKind::DatabaseEngine);
    EXPECT_NE(result.Message.find("missing.FDB"), std::string::npos) << result.Message;
    EXPECT_EQ(holder.HeldFile(), "");
    EXPECT_TRUE(testkit::OtherProcessCanOpen(File())) << "the previous file was let go";
}

} // namespace
} // namespace ws
