/*
 * Tests the competition schema: what a newly created file holds, how creation fails, how automatic
 * ids, team totals and constraints behave, and how opening a file upgrades older versions.
 * SchemaTest builds on the shared competition file fixture. It adds helpers that insert weigh-ins,
 * read a team's totals as one slash-separated string, and set a file back to an older version.
 * Upgrade tests either call UpgradeScript directly and compare the statements it produces, or set
 * a version, call CheckDatabaseVersion on the file, and read back the version and the procedure
 * count.
 */
#include "db/fb_connection.h"
#include "isql_process.h"
#include "testkit/competition_file.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

class SchemaTest : public testkit::TCompetitionFileTest {
  protected:
    // Each weigh-in records 2 fish, 1 dead and species 1, so AddSpecies(1) must run first or
    // FK_WEIGHIN_2 refuses the row; weight and points are passed as quoted text for the engine to
    // convert.
    void AddWeighIn(long long id, long long team, const std::string& weight,
                    const std::string& points) {
        Exec("INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_DEAD, W_WEIGHT, "
             "W_POINTS) VALUES (" +
             std::to_string(id) + ", " + std::to_string(team) + ", 1, 2, 1, " + SQLQuote(weight) +
             ", " + SQLQuote(points) + ")");
    }
    // COALESCE turns each NULL total into -1 so a null cannot pass for 0; fish 4, dead 2, weight
    // 3.375 and points 30.5 read "4/2/3.375/30.500".
    std::string Totals(long long team) {
        return Value("SELECT COALESCE(T_FISH, -1) || '/' || COALESCE(T_DEAD, -1) || '/' || "
                     "COALESCE(T_WEIGHT, -1) || '/' || COALESCE(T_TOTALPOINTS, -1) FROM TEAM "
                     "WHERE T_ID = " +
                     std::to_string(team));
    }
    // The procedure is dropped only when asked, so a case can test an old version that still has
    // it.
    void SetVersion(const std::string& version, bool dropProcedure) {
        if (dropProcedure) Exec("DROP PROCEDURE CATEGORYWINNERS");
        Exec("UPDATE COMPETITION SET C_VERSION = " + SQLQuote(version));
    }
    // Returns 1 when the file has the procedure and 0 when it does not.
    long long ProcedureCount() {
        return Integer("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                       "'CATEGORYWINNERS'");
    }
};

TEST_F(SchemaTest, NewFileHasItsFirstRowAndCarriesItsGuidAsDefault) {
    TfbConnection db(Info());
    ASSERT_TRUE(db.OpenQuery("SELECT * FROM COMPETITION"));
    // Every COMPETITION column other than the version, the GUID and the team minimum and maximum
    // must start out NULL.
    for (int i = 0; i < db.FieldCount(); ++i) {
        const std::string name = db.Fields()[i].Name;
        if (name == "C_VERSION")
            EXPECT_EQ(db.AsString(i), "2018001");
        else if (name == "C_COMPGUID")
            EXPECT_EQ(db.AsString(i), testkit::TestGuid);
        else if (name == "C_TEAM_MIN" || name == "C_TEAM_MAX")
            EXPECT_EQ(db.AsString(i), "1");
        else
            EXPECT_TRUE(db.IsNull(i)) << name;
    }
    EXPECT_FALSE(db.Next()) << "exactly one row";
    db.CloseQuery();
    // The rows below give only links or a name, so the columns read at the end come from the
    // schema's defaults.
    AddTeam({.Id = 1, .Name = "Pike"});
    AddSpecies(1);
    Exec("INSERT INTO ANGLERS (A_NAME) VALUES ('Ann')");
    Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (1, 1)");
    // Concatenating gives one string to compare: each table's GUID column must default to the
    // competition GUID, followed by the defaults of S_NAME, A_TEAM_LINK and W_POSTED_LINK.
    EXPECT_EQ(Value("SELECT T_COMPGUID || S_COMPGUID || A_COMPGUID || W_COMPGUID || S_NAME || "
                    "A_TEAM_LINK || W_POSTED_LINK FROM TEAM, SPECIES, ANGLERS, WEIGHIN"),
              std::string(testkit::TestGuid) + testkit::TestGuid + testkit::TestGuid +
                  testkit::TestGuid + "BASS-1-1");
}

TEST(CreateCompetitionDatabaseTest, EmptyNameMakesAGuidFileInTheCompetitionsDirectory) {
    testkit::TempDir dir;
    // An empty name asks for a file named after a newly made GUID inside the given directory, and
    // the call returns that file's path.
    TValueOr<std::string> created = CreateCompetitionDatabase({}, dir.File("competitions"));
    ASSERT_TRUE(created) << created.Message();
    const std::string& file = *created;
    std::filesystem::path path(file);
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.parent_path(), dir.Path() / "competitions");
    EXPECT_EQ(path.extension(), ".FDB");
    const std::string guid = path.stem().string();
    EXPECT_EQ(guid.size(), 32u);
    // The stem must be 32 lowercase hex digits, and the same text must be stored as the
    // competition GUID.
    EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
    TfbConnection db(DatabaseInfoFor(file));
    ASSERT_TRUE(db.OpenQuery("SELECT C_COMPGUID FROM COMPETITION"));
    EXPECT_EQ(db.AsString(0), guid);
}

TEST(CreateCompetitionDatabaseTest, ExistingFileIsRefusedUntouched) {
    testkit::TempDir dir;
    dir.Write("taken.FDB", "someone else's");
    TValueOr<std::string> created = CreateCompetitionDatabase(dir.File("taken.FDB"));
    EXPECT_FALSE(created);
    // rfind from position 0 checks that the message starts with the prefix.
    EXPECT_EQ(created.Message().rfind("FbException/", 0), 0u) << created.Message();
    EXPECT_EQ(dir.Read("taken.FDB"), "someone else's");
}

TEST(CreateCompetitionDatabaseTest, FailedSchemaLeavesNoHalfMadeFileBehind) {
    testkit::TempDir dir;
    // The GUID columns hold 40 characters; a longer name cannot be the competition's GUID.
    const std::string path = dir.File(std::string(41, 'a') + ".FDB");
    TValueOr<std::string> created = CreateCompetitionDatabase(path);
    EXPECT_FALSE(created);
    // The failure is reported as an SQL error, yet no file may remain at the path.
    EXPECT_EQ(created.Message().rfind("ERROR With SQL Error is:", 0), 0u) << created.Message();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SchemaTest, ExplicitIdMovesTheGeneratorPastIt) {
    AddTeam({.Id = 1, .Name = "Pike"});
    AddSpecies(1);
    // Trace: an explicit 500 moves the generator to 500, so the next default is 501; the explicit
    // 20 is below that and leaves it alone, so the next default is 502.
    Exec("INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK) VALUES (500, 1, 1)");
    Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (1, 1)");
    Exec("INSERT INTO WEIGHIN (W_ID, W_TEAM_LINK, W_SPECIES_LINK) VALUES (20, 1, 1)");
    Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (1, 1)");
    EXPECT_EQ(Value("SELECT LIST(W_ID) FROM (SELECT W_ID FROM WEIGHIN ORDER BY W_ID)"),
              "20,500,501,502");
    // ANGLERS follows the same rule: after an explicit 7, the next generated id is 8.
    Exec("INSERT INTO ANGLERS (A_ID) VALUES (7)");
    Exec("INSERT INTO ANGLERS (A_NAME) VALUES ('next')");
    EXPECT_EQ(Integer("SELECT A_ID FROM ANGLERS WHERE A_NAME = 'next'"), 8);
}

TEST_F(SchemaTest, TeamTotalsFollowDiscardAndRestoreAndReadZeroWhenNothingCounts) {
    AddTeam({.Id = 1, .Name = "Pike"});
    AddTeam({.Id = 2, .Name = "Perch"});
    AddSpecies(1);
    // Team 1 gets weight 1.250+2.125 = 3.375, points 10.5+20 = 30.5, fish 2+2 and dead 1+1;
    // decimals read back with three places.
    AddWeighIn(1, 1, "1.250", "10.5");
    AddWeighIn(2, 1, "2.125", "20");
    AddWeighIn(3, 2, "9", "9");
    EXPECT_EQ(Totals(1), "4/2/3.375/30.500");
    // Discarding weigh-in 1 leaves only weigh-in 2 in team 1's totals.
    Exec("UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_ID = 1");
    EXPECT_EQ(Totals(1), "2/1/2.125/20.000");
    Exec("UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_ID = 2");
    // With every weigh-in discarded the totals read 0, which Totals would otherwise show as -1 for
    // a NULL.
    EXPECT_EQ(Totals(1), "0/0/0.000/0.000") << "all discarded reads 0, not NULL";
    Exec("UPDATE WEIGHIN SET W_DISCARD = 0 WHERE W_ID IN (1, 2)");
    EXPECT_EQ(Totals(1), "4/2/3.375/30.500");
    EXPECT_EQ(Totals(2), "2/1/9.000/9.000") << "the other team is untouched";
    // Both teams have weigh-ins, so neither may be left with T_LAST_WEIGHED unset.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TEAM WHERE T_LAST_WEIGHED IS NULL"), "0");
}

TEST_F(SchemaTest, TeamTotalsStayExactBeyondSinglePrecision) {
    AddTeam({.Id = 1, .Name = "Pike"});
    AddSpecies(1);
    // 9999.999+0.001 = 10000.000 and 20000.001+12345.678 = 32345.679; single-precision floats hold
    // only about 7 significant digits, so they would round these sums.
    AddWeighIn(1, 1, "9999.999", "20000.001");
    AddWeighIn(2, 1, "0.001", "12345.678");
    EXPECT_EQ(Totals(1), "4/2/10000.000/32345.679");
}

TEST_F(SchemaTest, ConstraintsRefuseDuplicateOnlineTeamsAndOrphanWeighIns) {
    AddTeam({.Id = 1, .Name = "Pike"});
    AddSpecies(1);
    struct Case {
        const char* Name;
        const char* Statement;
        const char* Constraint;
    };
    // Each statement must fail, and its error must name the constraint it broke.
    const Case cases[] = {
        {"same online team id", "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK) VALUES (2, 1)",
         "IDX_TEAM4"},
        {"missing team", "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (9, 1)",
         "FK_WEIGHIN_1"},
        {"missing species", "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (1, 9)",
         "FK_WEIGHIN_2"},
    };
    for (const auto& c : cases) {
        std::string error = ExecError(c.Statement);
        EXPECT_NE(error.find(c.Constraint), std::string::npos) << c.Name << ": " << error;
    }
    Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK) VALUES (1, 1)");
    // Once a weigh-in links to team 1 and species 1, the same foreign keys refuse to delete either
    // of them.
    EXPECT_NE(ExecError("DELETE FROM TEAM WHERE T_ID = 1").find("FK_WEIGHIN_1"), std::string::npos);
    EXPECT_NE(ExecError("DELETE FROM SPECIES WHERE S_ID = 1").find("FK_WEIGHIN_2"),
              std::string::npos);
    // Packs both counts into one number: 1 team and 1 weigh-in give 1*10+1 = 11, which proves that
    // no refused statement left a row behind.
    EXPECT_EQ(Integer("SELECT COUNT(*) FROM TEAM") * 10 + Integer("SELECT COUNT(*) FROM WEIGHIN"),
              11);
}

TEST(UpgradeScriptTest, OlderVersionsGetTheProcedureAndTheNewVersion) {
    const auto procedure = CategoryWinnersScript();
    // The GUID g'1 contains a quote, so the expected statement shows it doubled.
    const std::string setVersion =
        "UPDATE COMPETITION SET C_VERSION = '16.22' WHERE C_COMPGUID = 'g''1';";
    struct Case {
        const char* Version;
        bool HasProcedure;
        bool ProcedureExpected;
        bool VersionExpected;
    };
    // Each case gives the current version, whether the procedure exists, whether the script should
    // create it and whether it should set the version. Empty and 16.1 get both, 16.22 with the
    // procedure gets nothing, and 2018001 gets only a missing procedure.
    const Case cases[] = {
        {"", false, true, true},         {"16.1", true, true, true},
        {"16.22", true, false, false},   {"2018001", false, true, false},
        {"2018001", true, false, false},
    };
    for (const auto& c : cases) {
        // The expected statements are the procedure script, if wanted, followed by the version
        // update.
        auto expected = c.ProcedureExpected ? procedure : std::vector<std::string>{};
        if (c.VersionExpected) expected.push_back(setVersion);
        EXPECT_EQ(UpgradeScript(c.Version, "g'1", c.HasProcedure), expected)
            << "'" << c.Version << "' " << c.HasProcedure;
    }
}

// A new file is created with the procedure, so opening it changes nothing and it keeps 2018001.
TEST_F(SchemaTest, NewFileHasCategoryWinnersAndKeepsItsVersion) {
    EXPECT_EQ(ProcedureCount(), 1);
    EXPECT_EQ(Value("SELECT C_VERSION FROM COMPETITION"), "2018001");
}

TEST_F(SchemaTest, ResultsIndexesAreInNewAndOpenedFiles) {
    for (const std::string index : {"IDX_ANGLERS_TEAM_LINK", "IDX_TEAM_DIVISION"}) {
        const std::string count =
            "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '" + index + "'";
        EXPECT_EQ(Integer(count), 1) << index;
        // Drops the index, then checks that opening recreates it and that a second opening does
        // not add another.
        Exec("DROP INDEX " + index);
        ASSERT_EQ(Integer(count), 0);
        CheckDatabaseVersion(File());
        EXPECT_EQ(Integer(count), 1) << index;
        CheckDatabaseVersion(File());
        EXPECT_EQ(Integer(count), 1) << index;
    }
}

TEST_F(SchemaTest, OpeningUpgradesEmptyAndOlderVersionsAndLeavesCurrentOnes) {
    struct Case {
        const char* Version;
        bool DropProcedure;
        const char* VersionAfter;
    };
    // Unlike the direct UpgradeScript cases, opening a real file must leave the procedure present
    // in every case; versions below 16.22 are raised to it, while 2018001 keeps its version.
    const Case cases[] = {
        {"", true, "16.22"},
        {"16.1", true, "16.22"},
        {"16.22", false, "16.22"},
        {"2018001", true, "2018001"},
    };
    for (const auto& c : cases) {
        // The cases run in turn on one file, each starting from the state the previous one left.
        SetVersion(c.Version, c.DropProcedure);
        ASSERT_EQ(ProcedureCount(), c.DropProcedure ? 0 : 1) << c.Version;
        CheckDatabaseVersion(File());
        EXPECT_EQ(Value("SELECT C_VERSION FROM COMPETITION"), c.VersionAfter) << c.Version;
        EXPECT_EQ(ProcedureCount(), 1) << c.Version;
    }
}

TEST(CheckDatabaseVersionTest, UnreadableFilesAreLeftAlone) {
    testkit::TempDir dir;
    dir.Write("notadb.FDB", "text");
    // The check must not create a missing file or rewrite a file that is not a database.
    CheckDatabaseVersion(dir.File("missing.FDB"));
    CheckDatabaseVersion(dir.File("notadb.FDB"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.FDB")));
    EXPECT_EQ(dir.Read("notadb.FDB"), "text");
}

TEST_F(SchemaTest, CategoryWinnersGivesTheTopTeamsOfEachCategoryInOrder) {
    AddSpecies(1);
    const char* categories[] = {"Ladies", "Juniors", "Open"};
    long long id = 1;
    for (const char* category : categories)
        for (int rank = 0; rank < 3; ++rank, ++id) {
            AddTeam({.Id = id,
                     .Name = std::string(category) + std::to_string(id),
                     .Category = category});
            // Every team weighs 1, so only points rank them; id*10%7+1 gives scores 1 to 7 that
            // differ within each category.
            AddWeighIn(id, id, "1", std::to_string(id * 10 % 7 + 1));
        }
    TfbConnection db(Info());
    // Asks CATEGORYWINNERS for the top two teams of each category.
    ASSERT_TRUE(db.OpenQuery("SELECT * FROM CATEGORYWINNERS(2) p;")) << db.ErrorMessage();
    EXPECT_EQ(db.FieldNames(), (std::vector<std::string>{"TEAM_NAME", "CATEGORY", "POINTS"}));
    std::vector<std::string> rows;
    for (; !db.Eof(); db.Next())
        rows.push_back(db.AsString("CATEGORY") + " " + db.AsString("TEAM_NAME") + " " +
                       db.AsString("POINTS"));
    // Points id*10%7+1: 1->4, 2->7, 3->3, 4->6, 5->2, 6->5, 7->1, 8->4, 9->7.
    EXPECT_EQ(rows, (std::vector<std::string>{"Juniors Juniors4 6", "Juniors Juniors6 5",
                                              "Ladies Ladies2 7", "Ladies Ladies1 4",
                                              "Open Open9 7", "Open Open8 4"}));
}

} // namespace
} // namespace ws
