/*
 * Creates a competition database file in a temporary directory through CreateCompetitionDatabase
 * and seeds species 1 (BASS) and 2 (CARP). It then fills the file the way the station does, with
 * helpers that each build one SQL statement and pass it to Exec. Every failure is recorded with
 * ADD_FAILURE, which does not stop the test, so later checks still run and show what the failure
 * caused. TTeam and TWeighIn carry default column values, so a test sets only the fields it is
 * checking. Record and Value read the file back for assertions.
 */
#pragma once
// A real competition file in a temp directory, made by the production creation code, with
// helpers that fill it the way the station does.
#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws::resultstest {

// Id is written to both T_ID and T_TOUR_TEAM_LINK by AddTeam; the other text fields default to
// empty strings.
struct TTeam {
    long long Id = 0;
    std::string Name;
    std::string Category = "";
    std::string Division = "";
    std::string Tag = "";
};

// The defaults describe one live, kept fish of species 1, which the constructor seeds. Every
// weigh-in left at the default When shares the same timestamp, so defaulted weigh-ins all fall on
// one day.
struct TWeighIn {
    long long Team = 0;
    double Points = 0;
    double Weight = 0;
    int Fish = 1;
    std::string When = "2026-06-01 10:00:00";
    long long Species = 1;
    int Dead = 0;
    int Discard = 0;
};

class TResultsCompetition {
  public:
    TResultsCompetition() {
        std::string error;
        path_ = dir_.File("0123456789abcdef0123456789abcdef.FDB");
        if (!CreateCompetitionDatabase(path_, error)) ADD_FAILURE() << error;
        // Both species rows must exist before any weigh-in refers to them: TWeighIn defaults to
        // species 1, and some tests use species 2.
        Exec("INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (1, 'BASS', 1)");
        Exec("INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (2, 'CARP', 1)");
    }

    const std::string& File() const { return path_; }
    const testkit::TempDir& Dir() const { return dir_; }

    void Exec(const std::string& statement) const {
        std::string error;
        // A fresh DatabaseInfoFor(path_) is built for each statement. On failure the statement
        // text follows the error so the bad SQL is visible.
        if (!ExecuteSQL(DatabaseInfoFor(path_), statement, error))
            ADD_FAILURE() << error << "\n" << statement;
    }

    void AddTeam(const TTeam& t) const {
        // Text values go through SQLQuote and numbers through std::to_string, which writes doubles
        // with six decimals (1.25 becomes "1.250000").
        Exec("INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_NAME, T_CATEGORY, T_DIVISION, T_TAG) "
             "VALUES (" +
             std::to_string(t.Id) + ", " + std::to_string(t.Id) + ", " + SQLQuote(t.Name) + ", " +
             SQLQuote(t.Category) + ", " + SQLQuote(t.Division) + ", " + SQLQuote(t.Tag) + ")");
    }

    void AddAngler(long long team, const std::string& name, const std::string& info = "") const {
        Exec("INSERT INTO ANGLERS (A_TEAM_LINK, A_NAME, A_INFO) VALUES (" + std::to_string(team) +
             ", " + SQLQuote(name) + ", " + SQLQuote(info) + ")");
    }

    void AddWeighIn(const TWeighIn& w) const {
        Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS, "
             "W_WHEN, W_DEAD, W_DISCARD) VALUES (" +
             std::to_string(w.Team) + ", " + std::to_string(w.Species) + ", " +
             std::to_string(w.Fish) + ", " + std::to_string(w.Weight) + ", " +
             std::to_string(w.Points) + ", " + SQLQuote(w.When) + ", " + std::to_string(w.Dead) +
             ", " + std::to_string(w.Discard) + ")");
    }

    // A team with one weigh-in worth points.
    void AddScoringTeam(const TTeam& team, double points, double weight = 1) const {
        AddTeam(team);
        AddWeighIn({.Team = team.Id, .Points = points, .Weight = weight});
    }

    void SetRules(const std::string& rules) const {
        Exec("UPDATE COMPETITION SET C_GRAND_PRIX_RULES = " + SQLQuote(rules));
    }
    void SetTeamMax(int anglers) const {
        Exec("UPDATE COMPETITION SET C_TEAM_MAX = " + std::to_string(anglers));
    }
    void SetVenue(const std::string& venue) const {
        Exec("UPDATE COMPETITION SET C_VENUE = " + SQLQuote(venue));
    }

    // When the read fails, the failure is recorded and an empty TCompRec is returned, so callers
    // always receive a record.
    TCompRec Record() const {
        TValueOr<TCompRec> record = ReadCompInfo(path_);
        if (!record) ADD_FAILURE() << record.Message();
        return record ? *record : TCompRec{};
    }

    // Returns the first column of the first row, "" when the query yields no rows, or "?" followed
    // by the error text when the query fails to open.
    std::string Value(const std::string& query) const {
        TfbConnection connection(DatabaseInfoFor(path_));
        if (!connection.OpenQuery(query)) return "?" + connection.ErrorMessage();
        return connection.Eof() ? "" : connection.AsString(0);
    }

  private:
    testkit::TempDir dir_;
    std::string path_;
};

} // namespace ws::resultstest
