/*
 * Each writing helper builds one SQL statement from its arguments and runs it through ExecuteSQL
 * on the file's TDatabaseInfo, while Value, Number and TourPoints read back through a fresh
 * TfbConnection on each call. Failures are recorded with ADD_FAILURE rather than thrown, so a test
 * keeps running and its own expectations show the damage. Every helper goes through info_, which
 * the constructor fills after creating the file.
 */
#pragma once
// A real competition database in a temp directory, made by the production creation code, with
// helpers that fill it for scoring tests.
#include "db/competition_schema.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ws::scoringtest {

class TCompetitionFile {
  public:
    TCompetitionFile() {
        std::string error;
        path_ = dir_.File("0123456789abcdef0123456789abcdef.FDB");
        // A failed creation is recorded but does not stop construction; info_ is still made for
        // the path.
        if (!CreateCompetitionDatabase(path_, error)) ADD_FAILURE() << error;
        info_ = DatabaseInfoFor(path_);
    }

    const TDatabaseInfo& Info() const { return info_; }

    void Exec(const std::string& statement) const {
        std::string error;
        if (!ExecuteSQL(info_, statement, error)) ADD_FAILURE() << error;
    }

    void SetPointConstants(double dead, double shortFish, double length, double weight,
                           double late) const {
        // There is no WHERE clause, so every COMPETITION row gets the constants; std::to_string
        // writes six decimals, so -1.5 goes in as -1.500000.
        Exec("UPDATE COMPETITION SET C_DEAD_POINTS = " + std::to_string(dead) +
             ", C_SHORT_POINTS = " + std::to_string(shortFish) + ", C_LENGTH_POINTS = " +
             std::to_string(length) + ", C_WEIGHT_POINTS = " + std::to_string(weight) +
             ", C_LATE_POINTS = " + std::to_string(late));
    }

    void AddSpecies(long long id, double points) const {
        Exec("INSERT INTO SPECIES (S_ID, S_POINTS) VALUES (" + std::to_string(id) + ", " +
             std::to_string(points) + ")");
    }

    void AddTeam(long long id, const std::string& tag = "", const std::string& category = "",
                 double line = 0) const {
        // The tour team link is set to the team's own id; tag and category are passed through
        // SQLQuote.
        Exec("INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK, T_TAG, T_CATEGORY, T_LINE) VALUES (" +
             std::to_string(id) + ", " + std::to_string(id) + ", " + SQLQuote(tag) + ", " +
             SQLQuote(category) + ", " + std::to_string(line) + ")");
    }

    // The defaults make a one-fish weigh-in of species 1 with nothing else set, so a test names
    // only the fields it cares about.
    struct TWeighIn {
        long long Team = 0;
        long long Species = 1;
        int Fish = 1;
        double Weight = 0;
        double Points = 0;
        std::string When = "2026-06-01 10:00:00";
        int Dead = 0;
        int Short = 0;
        double Length = 0;
        int Late = 0;
        double Other = 0;
        int Discard = 0;
    };

    void AddWeighIn(const TWeighIn& w) const {
        // W_ID is not supplied, so the database assigns it.
        Exec("INSERT INTO WEIGHIN (W_TEAM_LINK, W_SPECIES_LINK, W_FISH, W_WEIGHT, W_POINTS, "
             "W_WHEN, W_DEAD, W_SHORT, W_LENGTH, W_LATE, W_OTHER, W_DISCARD) VALUES (" +
             std::to_string(w.Team) + ", " + std::to_string(w.Species) + ", " +
             std::to_string(w.Fish) + ", " + std::to_string(w.Weight) + ", " +
             std::to_string(w.Points) + ", " + SQLQuote(w.When) + ", " + std::to_string(w.Dead) +
             ", " + std::to_string(w.Short) + ", " + std::to_string(w.Length) + ", " +
             std::to_string(w.Late) + ", " + std::to_string(w.Other) + ", " +
             std::to_string(w.Discard) + ")");
    }

    // The value of the first column of the first row, as text; "?" when the query fails.
    std::string Value(const std::string& query) const {
        TfbConnection connection(info_);
        if (!connection.OpenQuery(query)) return "?" + connection.ErrorMessage();
        // A query that returns no row yields an empty string, not "?".
        std::string value = connection.Eof() ? "" : connection.AsString(0);
        connection.CloseQuery();
        return value;
    }

    double Number(const std::string& query) const {
        TfbConnection connection(info_);
        if (!connection.OpenQuery(query)) {
            ADD_FAILURE() << connection.ErrorMessage();
            // -12345 comes back both for a failed query, which is also recorded as a failure, and
            // for a query with no row.
            return -12345;
        }
        double value = connection.Eof() ? -12345 : connection.AsFloat(0);
        connection.CloseQuery();
        return value;
    }

    double TourPoints(long long team) const {
        // T_GPPOINTS holds the tour points that the tour points tests check.
        return Number("SELECT T_GPPOINTS FROM TEAM WHERE T_ID = " + std::to_string(team));
    }

  private:
    testkit::TempDir dir_;
    std::string path_;
    TDatabaseInfo info_;
};

} // namespace ws::scoringtest
