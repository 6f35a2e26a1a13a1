/*
 * Test helpers that create competition databases and run SQL on them. A database error is recorded
 * as a gtest failure instead of stopping the test. The free functions take a file path, while
 * TCompetitionFile owns a temporary directory holding one database, and its methods build INSERT
 * or UPDATE text and pass it to its own Exec. Each value reader opens a new connection for its
 * query and reads the first column of the first row.
 */
#include "testkit/competition_file.h"

#include "db/competition_schema.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"

namespace ws::testkit {
namespace {

// std::to_string writes a double with six decimals, so 2.5 becomes '2.500000', which SQL reads as
// the same number.
std::string SqlNumber(double value) {
    return std::to_string(value);
}

std::string SqlNumber(long long value) {
    return std::to_string(value);
}

// The open query's first row, or a failure of the test and false.
bool FirstRow(TfbConnection& db, const std::string& query) {
    if (!db.OpenQuery(query)) {
        ADD_FAILURE() << query << ": " << db.ErrorMessage();
        return false;
    }
    if (db.Eof()) {
        ADD_FAILURE() << query << ": no row";
        return false;
    }
    return true;
}

} // namespace

// Returns the created file's path, or an empty string once the failure has been recorded.
std::string NewCompetitionFile(const std::string& directory) {
    TValueOr<std::string> file = CreateCompetitionDatabase({}, directory);
    if (!file) {
        ADD_FAILURE() << file.Message();
        return {};
    }
    return *file;
}

// A refused statement is recorded together with its text and the test carries on.
void Exec(const std::string& file, const std::string& statement) {
    if (TResult done = ExecuteSQL(DatabaseInfoFor(file), statement); !done)
        ADD_FAILURE() << done.Message << "\n" << statement;
}

// For statements that are expected to be refused: success fails the test, and the database's
// message is returned so its text can be checked.
std::string ExecError(const std::string& file, const std::string& statement) {
    TResult done = ExecuteSQL(DatabaseInfoFor(file), statement);
    EXPECT_FALSE(done) << statement;
    return done.Message;
}

// Never fails the test. An error, an empty result and NULL come back as bracketed texts, so they
// can be compared like values.
std::string Value(const std::string& file, const std::string& query) {
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery(query)) return "<error: " + db.ErrorMessage() + ">";
    if (db.Eof()) return "<no row>";
    return db.IsNull(0) ? "<null>" : db.AsString(0);
}

// The fallback -999, like -12345 in Number, is returned only after FirstRow has recorded a
// failure.
long long Integer(const std::string& file, const std::string& query) {
    TfbConnection db(DatabaseInfoFor(file));
    return FirstRow(db, query) ? db.AsInteger(0) : -999;
}

double Number(const std::string& file, const std::string& query) {
    TfbConnection db(DatabaseInfoFor(file));
    return FirstRow(db, query) ? db.AsFloat(0) : -12345;
}

std::string InsertSpecies(long long id, double points, const std::string& name) {
    return "INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (" + SqlNumber(id) + ", " +
           SQLQuote(name) + ", " + SqlNumber(points) + ")";
}

// A team without a TourTeamLink links to its own id.
std::string InsertTeam(const TTeamRow& team) {
    return "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION, T_TAG, "
           "T_LINE) VALUES (" +
           SqlNumber(team.Id) + ", " + SqlNumber(team.TourTeamLink.value_or(team.Id)) + ", " +
           SQLQuote(team.Name) + ", " + SQLQuote(team.Category) + ", " + SQLQuote(team.Division) +
           ", " + SQLQuote(team.Tag) + ", " + SqlNumber(team.Line) + ")";
}

std::string InsertAngler(long long team, const std::string& name, const std::string& info) {
    return "INSERT INTO ANGLERS (A_TEAM_LINK, A_NAME, A_INFO) VALUES (" + SqlNumber(team) + ", " +
           SQLQuote(name) + ", " + SQLQuote(info) + ")";
}

// A weigh-in without a time gets TestWeighInTime, so tests need not give one.
std::string InsertWeighIn(const TWeighInRow& weighIn) {
    TWeighInRow row = weighIn;
    if (row.When.empty()) row.When = TestWeighInTime;
    return InsertWeighInStatement(row);
}

// The database is named after TestGuid inside the object's own directory. Members are initialised
// in declaration order, so dir_ has to be declared before file_ for this initialiser to use it.
TCompetitionFile::TCompetitionFile() : file_(dir_.File(std::string(TestGuid) + ".FDB")) {
    if (TValueOr<std::string> created = CreateCompetitionDatabase(file_); !created)
        ADD_FAILURE() << created.Message();
}

void TCompetitionFile::AddSpecies(long long id, double points, const std::string& name) const {
    Exec(InsertSpecies(id, points, name));
}

void TCompetitionFile::AddTeam(const TTeamRow& team) const {
    Exec(InsertTeam(team));
}

void TCompetitionFile::AddAngler(long long team, const std::string& name,
                                 const std::string& info) const {
    Exec(InsertAngler(team, name, info));
}

void TCompetitionFile::AddWeighIn(const TWeighInRow& weighIn) const {
    Exec(InsertWeighIn(weighIn));
}

// Reads the team's T_GPPOINTS through Number, so a missing team fails the test and returns -12345.
double TCompetitionFile::TourPoints(long long team) const {
    return Number("SELECT T_GPPOINTS FROM TEAM WHERE T_ID = " + SqlNumber(team));
}

// The UPDATE has no WHERE clause, so it sets the point constants on every COMPETITION row.
void TCompetitionFile::SetPointConstants(const TPointConstants& points) const {
    Exec("UPDATE COMPETITION SET C_DEAD_POINTS = " + SqlNumber(points.Dead) +
         ", C_SHORT_POINTS = " + SqlNumber(points.Short) + ", C_LENGTH_POINTS = " +
         SqlNumber(points.Length) + ", C_WEIGHT_POINTS = " + SqlNumber(points.Weight) +
         ", C_LATE_POINTS = " + SqlNumber(points.Late));
}

void TCompetitionFile::SetRules(const std::string& rules) const {
    Exec("UPDATE COMPETITION SET C_GRAND_PRIX_RULES = " + SQLQuote(rules));
}

void TCompetitionFile::SetTeamMax(int anglers) const {
    Exec("UPDATE COMPETITION SET C_TEAM_MAX = " + std::to_string(anglers));
}

void TCompetitionFile::SetVenue(const std::string& venue) const {
    Exec("UPDATE COMPETITION SET C_VENUE = " + SQLQuote(venue));
}

} // namespace ws::testkit
