#pragma once
// Real competition files for tests, made by the production creation code and filled with rows
// the way the station writes them. The functions on a file name serve files in a station's
// competitions directory; TCompetitionFile owns one file in its own temporary directory.
#include "db/database_info.h"
#include "db/weighin_row.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ws::testkit {

// The GUID, and so the file name, of every TCompetitionFile.
inline constexpr const char* TestGuid = "0123456789abcdef0123456789abcdef";

// A new competition file in the directory, named by a new GUID; empty, with a test failure,
// when the database layer refuses.
std::string NewCompetitionFile(const std::string& directory);

// Runs one statement; a failure fails the test.
void Exec(const std::string& file, const std::string& statement);
// The error text of a statement that must fail; its success fails the test.
std::string ExecError(const std::string& file, const std::string& statement);
// The first column of the first row as text: "<no row>" without rows, "<null>" for an SQL
// null and "<error: ...>" when the query fails.
std::string Value(const std::string& file, const std::string& query);
// The first column of the first row as a number; a failing query or no row fails the test.
long long Integer(const std::string& file, const std::string& query);
double Number(const std::string& file, const std::string& query);

// A team; Id is also its T_TOUR_TEAM_LINK.
struct TTeamRow {
    long long Id = 0;
    std::string Name;
    std::string Category;
    std::string Division;
    std::string Tag;
    double Line = 0;
    std::optional<long long> TourTeamLink; // none: Id
};

// The station's own weigh-in row; a row without a time is stored at TestWeighInTime ("NOW" for
// the time of the insert).
using TWeighInRow = ws::TWeighInRow;
inline constexpr const char* TestWeighInTime = "2026-06-01 10:00:00";

// The INSERT statements of the rows.
std::string InsertSpecies(long long id, double points, const std::string& name);
std::string InsertTeam(const TTeamRow& team);
std::string InsertAngler(long long team, const std::string& name, const std::string& info);
std::string InsertWeighIn(const TWeighInRow& weighIn);

// Point values of the competition record.
struct TPointConstants {
    double Dead = 0;
    double Short = 0;
    double Length = 0;
    double Weight = 0;
    double Late = 0;
};

class TCompetitionFile {
  public:
    // <temporary directory>/<TestGuid>.FDB
    TCompetitionFile();

    const std::string& File() const { return file_; }
    TDatabaseInfo Info() const { return DatabaseInfoFor(file_); }
    const TempDir& Dir() const { return dir_; }

    void Exec(const std::string& statement) const { testkit::Exec(file_, statement); }
    std::string ExecError(const std::string& statement) const {
        return testkit::ExecError(file_, statement);
    }
    std::string Value(const std::string& query) const { return testkit::Value(file_, query); }
    long long Integer(const std::string& query) const { return testkit::Integer(file_, query); }
    double Number(const std::string& query) const { return testkit::Number(file_, query); }

    void AddSpecies(long long id, double points = 1, const std::string& name = "BASS") const;
    void AddTeam(const TTeamRow& team) const;
    void AddAngler(long long team, const std::string& name, const std::string& info = "") const;
    void AddWeighIn(const TWeighInRow& weighIn) const;

    // The tour points the scoring gave the team (T_GPPOINTS).
    double TourPoints(long long team) const;

    void SetPointConstants(const TPointConstants& points) const;
    void SetRules(const std::string& rules) const;
    void SetTeamMax(int anglers) const;
    void SetVenue(const std::string& venue) const;

  private:
    TempDir dir_;
    std::string file_;
};

// A fresh competition file for every test.
class TCompetitionFileTest : public ::testing::Test, protected TCompetitionFile {};

} // namespace ws::testkit
