/*
 * Tests the SQL helpers against a real engine: SQLQuote's escaping, the HTML error text, creating
 * a database file, and RunInTransactionWithRetry under clashing writers and under ordinary errors.
 * The fixture tests work on a prepared competition file through the TCompetitionFileTest helpers
 * (AddTeam, Value, ExecError, Info, File). The CreateDatabase tests make their own file in a
 * TempDir. The concurrency test runs its whole workload twice, the second time with a
 * TDatabaseHolder keeping the file open for the round.
 */
#include "db/fb_connection.h"
#include "testkit/competition_file.h"

#include "db/database_holder.h"
#include "db/sql_operations.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace ws {
namespace {

TEST(SQLQuoteTest, QuotesAndDoublesEveryQuote) {
    struct Case {
        const char* Value;
        const char* Quoted;
    };
    // Each case expects the value wrapped in single quotes with every inner quote doubled, so the
    // empty string becomes two quotes and a value of two quotes becomes six; an injection-shaped
    // value stays one literal.
    const Case cases[] = {
        {"", "''"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"x'); DROP TABLE TEAM; --", "'x''); DROP TABLE TEAM; --'"},
        {"\xc3\xa9t\xc3\xa9", "'\xc3\xa9t\xc3\xa9'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLQuote(c.Value), c.Quoted) << c.Value;
}

class OperationsTest : public testkit::TCompetitionFileTest {};

TEST_F(OperationsTest, QuotedValuesRoundTripUnchanged) {
    // Mixes a single quote with double quotes, non-ASCII bytes, a terminator and comment markers,
    // so any of them left unescaped would break the query or change the stored text.
    const std::string name = "O'Brien \"Big\" \xc3\xa9 ;^ -- /* x */";
    AddTeam({.Id = 1, .Name = name});
    // The stored name and the WHERE literal both go through SQLQuote, so a match shows the quoting
    // survives both storage and comparison.
    EXPECT_EQ(Value("SELECT T_NAME FROM TEAM WHERE T_NAME = " + SQLQuote(name)), name);
}

TEST_F(OperationsTest, ErrorHtmlNamesClassMessageAndStatementAndEscapesMarkup) {
    AddTeam({.Id = 1, .Name = "Pike"});
    // Reuses team id 1, already taken by Pike, so the insert fails on the key; its text carries
    // markup that the error must escape.
    const std::string statement = "INSERT INTO TEAM (T_ID, T_NAME) VALUES (1, '<script>')";
    std::string error = ExecError(statement);
    EXPECT_EQ(error.rfind("<b>Error Class</b> = FbException<br><b>Message</b> = ", 0), 0u);
    EXPECT_NE(error.find("<br><b>SQL</b> = INSERT INTO TEAM (T_ID, T_NAME) VALUES (1, "
                         "'&lt;script&gt;')"),
              std::string::npos)
        << error;
    // The failed insert left nothing behind: Pike is still the only team.
    EXPECT_EQ(Value("SELECT LIST(T_NAME) FROM TEAM"), "Pike");
}

TEST(CreateDatabaseTest, NewFileHasPageSizeDialectAndCharacterSet) {
    testkit::TempDir dir;
    const TDatabaseInfo info = DatabaseInfoFor(dir.File("new.FDB"));
    TResult created = CreateDatabase(info);
    ASSERT_TRUE(created) << created.Message;
    TfbConnection db(info);
    ASSERT_TRUE(db.OpenQuery("SELECT m.MON$PAGE_SIZE, m.MON$SQL_DIALECT, "
                             "TRIM(d.RDB$CHARACTER_SET_NAME) FROM MON$DATABASE m, RDB$DATABASE d"))
        << db.ErrorMessage();
    // The new file is expected to have a 16384-byte page, SQL dialect 3 and character set NONE.
    EXPECT_EQ(db.AsInteger(0), 16384);
    EXPECT_EQ(db.AsInteger(1), 3);
    EXPECT_EQ(db.AsString(2), "NONE");
}

TEST(CreateDatabaseTest, ExistingFileIsRefusedAndKept) {
    testkit::TempDir dir;
    // A non-database file already at the path must make CreateDatabase fail without overwriting
    // it.
    dir.Write("taken.FDB", "keep me");
    TResult created = CreateDatabase(DatabaseInfoFor(dir.File("taken.FDB")));
    EXPECT_FALSE(created);
    EXPECT_EQ(created.Message.rfind("FbException/", 0), 0u) << created.Message;
    EXPECT_EQ(dir.Read("taken.FDB"), "keep me");
}

// Weigh-ins of one team from several devices at once all fire the team-totals trigger on the
// same row; the engine lets one of two clashing transactions fail, and the retry must hide it.
// Run once on its own and once while the station holds the file open, as it does in use.
TEST_F(OperationsTest, ConcurrentWeighInsIntoOneTeamAllArriveWithExactTotals) {
    AddSpecies(1);
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    // Team 1 runs alone, and team 2 runs while the holder keeps the file open; the holder is
    // released at the end of each round.
    for (long long team : {1, 2}) {
        TDatabaseHolder holder;
        if (team == 2) {
            ASSERT_TRUE(holder.Hold(File()));
        }
        AddTeam({.Id = team, .Name = "Team" + std::to_string(team)});
        // Each thread writes only its own failure string, so no lock is needed; any text left in
        // it fails the round.
        std::vector<std::string> failures(Threads);
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t) {
            writers.emplace_back([&, t] {
                const std::string insert =
                    "INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, "
                    "W_POINTS) VALUES (" +
                    std::to_string(team) + ", 1, 1, '1.234', '" + std::to_string(t + 1) + ".5')";
                for (int i = 0; i < PerThread; ++i) {
                    // Even threads use plain ExecuteSQL and odd threads use the retrying
                    // transaction, so both paths meet on the same team row.
                    if (t % 2 == 0) {
                        if (TResult done = ExecuteSQL(Info(), insert); !done)
                            failures[t] += done.Message + "\n";
                        continue;
                    }
                    // A store that reads back inside its transaction, as a weigh-in page does.
                    TResult done = RunInTransactionWithRetry(Info(), [&](TfbConnection& db) {
                        if (!db.ExecSQL(insert)) return false;
                        // Closes the insert's statement before the read-back query opens on the
                        // same connection.
                        db.CloseQuery();
                        // The read-back succeeds only when the team row, with a non-null fish
                        // total, is visible inside the same transaction.
                        return db.OpenQuery("SELECT T_FISH FROM TEAM WHERE T_ID = " +
                                            std::to_string(team)) &&
                               !db.IsNull(0);
                    });
                    if (!done) failures[t] += done.Message + "\n";
                }
            });
        }
        // All threads must finish before their failure strings and the table are checked.
        for (auto& writer : writers)
            writer.join();
        for (int t = 0; t < Threads; ++t)
            EXPECT_EQ(failures[t], "") << "team " << team << " thread " << t;
        const std::string where = " WHERE W_TEAM_LINK = " + std::to_string(team);
        EXPECT_EQ(Integer("SELECT COUNT(*) FROM WEIGHIN" + where), Threads * PerThread);
        // For 200 rows of one fish at 1.234, the expected totals are 200 fish and 246.800 weight.
        // Points come from the whole parts, 50*(1+2+3+4) = 500, plus the halves, 200*0.5 = 100,
        // giving 600.000.
        EXPECT_EQ(Value("SELECT T_FISH || '/' || T_WEIGHT || '/' || T_TOTALPOINTS FROM TEAM "
                        "WHERE T_ID = " +
                        std::to_string(team)),
                  "200/246.800/" +
                      std::to_string(PerThread * (1 + 2 + 3 + 4) + Threads * PerThread / 2) +
                      ".000")
            << "team " << team;
    }
}

TEST_F(OperationsTest, RetryGivesUpAtOnceOnOrdinaryErrors) {
    // Counts how often the body runs, to show that the failing step is not retried.
    int calls = 0;
    TResult result = RunInTransactionWithRetry(Info(), [&](TfbConnection& db) {
        ++calls;
        // Team 99 does not exist, so the insert breaks the foreign key FK_WEIGHIN_1: an ordinary
        // error, not a transaction clash.
        return db.ExecSQL("INSERT INTO WEIGHIN (W_TEAM_LINK) VALUES (99)");
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(calls, 1);
    EXPECT_NE(result.Message.find("FK_WEIGHIN_1"), std::string::npos) << result.Message;
}

} // namespace
} // namespace ws
