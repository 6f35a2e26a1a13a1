/*
 * Checks that the weigh-in row helpers match the WEIGHIN table: the listed columns equal the
 * table's columns in order, and InsertWeighInStatement stores each set member in its column while
 * unset ones take the table's defaults. CheckDatabaseVersion must add a listed column a file
 * lacks, and ReadWeighInRow must read a selected row back into an equal TWeighInRow. The value
 * tests insert one full row and one nearly empty row, covering both set and default paths.
 */
#include "db/competition_schema.h"
#include "db/fb_connection.h"
#include "db/weighin_row.h"
#include "testkit/competition_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ws {
namespace {

class WeighInRowTest : public testkit::TCompetitionFileTest {
  protected:
    // Reads WEIGHIN's column names from the engine's system table in field-position order; the
    // list stays empty when the query fails.
    std::vector<std::string> TableColumns() {
        std::vector<std::string> names;
        TfbConnection db(Info());
        if (db.OpenQuery("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                         "RDB$RELATION_NAME = 'WEIGHIN' ORDER BY RDB$FIELD_POSITION"))
            for (; !db.Eof(); db.Next())
                names.push_back(db.AsString(0));
        return names;
    }
    // The names in WeighInColumns() order, for comparison with the table.
    static std::vector<std::string> ListedColumns() {
        std::vector<std::string> names;
        for (const auto& column : WeighInColumns())
            names.emplace_back(column.Name);
        return names;
    }
};

TEST_F(WeighInRowTest, TheTableHasExactlyTheListedColumnsInOrder) {
    EXPECT_EQ(TableColumns(), ListedColumns());
}

// Every member set, none to its default.
const TWeighInRow FullRow{.Team = 7,
                          .Species = 3,
                          .Fish = 4,
                          .Weight = 12.345,
                          .Points = 99.5,
                          .When = "2026-06-02 08:30:15",
                          .Dead = 1,
                          .Short = 2,
                          .Length = 45.5,
                          .Late = 3,
                          .Other = -1.25,
                          .Discard = 1,
                          .Id = 40,
                          .TourLink = 4711,
                          .PostedLink = 12,
                          .Unit = 1,
                          .CompGuid = "fedcba9876543210fedcba9876543210"};

TEST_F(WeighInRowTest, EverySetMemberIsStoredInItsColumnAndUnsetOnesKeepTheDefaults) {
    AddSpecies(3);
    AddTeam({.Id = 7, .Name = "Hooked"});
    // The expected text shows numbers with three decimals and the timestamp with four fractional
    // digits, as the engine's text conversion gives them.
    Exec(InsertWeighInStatement(FullRow));
    EXPECT_EQ(Value("SELECT W_TEAM_LINK || '/' || W_SPECIES_LINK || '/' || W_FISH || '/' || "
                    "W_WEIGHT || '/' || W_POINTS || '/' || W_WHEN || '/' || W_DEAD || '/' || "
                    "W_SHORT || '/' || W_LENGTH || '/' || W_LATE || '/' || W_OTHER || '/' || "
                    "W_DISCARD || '/' || W_TOUR_LINK || '/' || W_POSTED_LINK || '/' || W_UNIT "
                    "|| '/' || W_COMPGUID FROM WEIGHIN WHERE W_ID = 40"),
              "7/3/4/12.345/99.500/2026-06-02 08:30:15.0000/1/2/45.500/3/-1.250/1/4711/12/1/"
              "fedcba9876543210fedcba9876543210");

    // Nothing but team and species: the generator's id, the insert's time, the file's GUID.
    Exec(InsertWeighInStatement({.Team = 7, .Species = 3}));
    // The second row's id must come after 40 and its tour link stays null; the posted link and
    // GUID fall back to -1 and the file's GUID.
    EXPECT_EQ(Value("SELECT iif(W_ID > 40, 'next', 'old') || '/' || "
                    "iif(W_TOUR_LINK IS NULL, 'none', 'set') || '/' || "
                    "iif(W_WHEN > '2026-12-01', 'now', 'old') || '/' || W_POSTED_LINK || '/' || "
                    "W_COMPGUID FROM WEIGHIN WHERE W_ID <> 40"),
              std::string("next/none/now/-1/") + testkit::TestGuid);
}

TEST_F(WeighInRowTest, OpeningAFileAddsAListedColumnItsTableLacks) {
    AddSpecies(1);
    AddTeam({.Id = 1, .Name = "Hooked"});
    AddWeighIn({.Team = 1, .Weight = 2});
    // Dropping W_UNIT from a file that already has a row stands for an older file opened by this
    // program.
    Exec("ALTER TABLE WEIGHIN DROP W_UNIT");
    auto before = TableColumns();
    ASSERT_EQ(std::count(before.begin(), before.end(), "W_UNIT"), 0);
    CheckDatabaseVersion(File());
    // CheckDatabaseVersion appends the missing column at the end and gives the existing row its
    // default 0; afterwards MissingWeighInColumnLines finds nothing left to add.
    EXPECT_EQ(TableColumns().back(), "W_UNIT");
    EXPECT_EQ(Value("SELECT COALESCE(W_UNIT, -1) FROM WEIGHIN"), "0") << "rows get the default";
    EXPECT_EQ(MissingWeighInColumnLines(TableColumns()), std::vector<std::string>{});
}

TEST_F(WeighInRowTest, EveryColumnReadsBackIntoItsMember) {
    AddSpecies(3);
    AddTeam({.Id = 7, .Name = "Hooked"});
    Exec(InsertWeighInStatement(FullRow));
    // The second row sets only team, species, time and id, so everything else comes from the
    // defaults.
    Exec(InsertWeighInStatement({.Team = 7, .Species = 3, .When = FullRow.When, .Id = 41}));
    TfbConnection db(Info());
    // Selecting WeighInColumnList() gives ReadWeighInRow the column order it reads by; ordering by
    // W_ID puts the full row first.
    ASSERT_TRUE(db.OpenQuery("SELECT " + WeighInColumnList() + " FROM WEIGHIN ORDER BY W_ID"));
    EXPECT_EQ(ReadWeighInRow(db), FullRow);
    db.Next();
    TWeighInRow defaults = ReadWeighInRow(db);
    EXPECT_EQ(defaults.TourLink, std::nullopt) << "a null link stays unset";
    EXPECT_EQ(defaults.CompGuid, testkit::TestGuid);
    // The GUID is filled in from the file rather than the insert, so it is checked and then
    // cleared before the rest is compared to the inserted values.
    defaults.CompGuid.clear();
    EXPECT_EQ(defaults, (TWeighInRow{.Team = 7, .Species = 3, .When = FullRow.When, .Id = 41}))
        << "the rest as inserted";
    EXPECT_EQ(WeighInColumnIndex("W_WHEN"), 5);
    // An unknown column name gives -1.
    EXPECT_EQ(WeighInColumnIndex("W_NONE"), -1);
}

} // namespace
} // namespace ws
