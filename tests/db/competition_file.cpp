/*
 * Creates a fresh competition database file named after TestGuid in a temporary directory, then
 * runs statements and single-value queries against it. SetUp must run first, because every helper
 * uses the Info it fills in, and each query helper opens its own short-lived connection and reads
 * only the first column of the first row.
 */
#include "competition_file.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"

namespace ws::testing {

void CompetitionFileTest::SetUp() {
    File = Dir.File(std::string(TestGuid) + ".FDB");
    std::string error;
    ASSERT_TRUE(CreateCompetitionDatabase(File, error)) << error;
    Info = DatabaseInfoFor(File);
}

void CompetitionFileTest::Exec(const std::string& statement) {
    std::string error;
    EXPECT_TRUE(ExecuteSQL(Info, statement, error)) << error;
}

std::string CompetitionFileTest::ExecFails(const std::string& statement) {
    std::string error;
    EXPECT_FALSE(ExecuteSQL(Info, statement, error)) << statement;
    return error;
}

std::string CompetitionFileTest::Text(const std::string& query) {
    TfbConnection db(Info);
    if (!db.OpenQuery(query)) {
        ADD_FAILURE() << query << ": " << db.ErrorMessage();
        return {};
    }
    // Distinct marker texts keep an empty result and an SQL null apart from an empty string.
    if (db.Eof()) return "<no row>";
    return db.IsNull(0) ? "<null>" : db.AsString(0);
}

long long CompetitionFileTest::Integer(const std::string& query) {
    TfbConnection db(Info);
    if (!db.OpenQuery(query)) {
        ADD_FAILURE() << query << ": " << db.ErrorMessage();
        // -999 is returned only after ADD_FAILURE has already failed the test, so callers need not
        // check for it.
        return -999;
    }
    return db.AsInteger(0);
}

void CompetitionFileTest::AddTeam(long long id, const std::string& name,
                                  const std::string& category) {
    // T_TOUR_TEAM_LINK gets the same id as T_ID, and both text values are passed through SQLQuote.
    Exec("INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY) VALUES (" +
         std::to_string(id) + ", " + std::to_string(id) + ", " + SQLQuote(name) + ", " +
         SQLQuote(category) + ")");
}

void CompetitionFileTest::AddSpecies(long long id) {
    Exec("INSERT INTO SPECIES (S_ID) VALUES (" + std::to_string(id) + ")");
}

} // namespace ws::testing
