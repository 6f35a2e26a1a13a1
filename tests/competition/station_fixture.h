#pragma once
// A station directory in a temporary directory with real competition files.
#include "competition/current_competition.h"
#include "competition/routes.h"
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "support/station_paths.h"
#include "testkit/station_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ws::testing_station {

using testkit::Has;

class StationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testkit::EmptyStation();
        PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
    }
    void TearDown() override { PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()}); }

    std::string NewCompetition(const std::string& name, const std::string& date = "2026-03-07") {
        std::string file, error;
        EXPECT_TRUE(CreateCompetitionDatabase(file, error, StationPaths()->Competitions()))
            << error;
        Run(file, "UPDATE COMPETITION SET C_NAME='" + name + "', C_DATE='" + date +
                      "', C_VENUE='Vaal', C_TOURNAMENT_LINK=77");
        return file;
    }
    void Run(const std::string& file, const std::string& sql) {
        std::string error;
        if (!ExecuteSQL(DatabaseInfoFor(file), sql, error)) ADD_FAILURE() << error;
    }
    std::string Value(const std::string& file, const std::string& sql) {
        TfbConnection db(DatabaseInfoFor(file));
        if (!db.OpenQuery(sql)) return "<error " + db.ErrorMessage() + ">";
        return db.Eof() ? "<none>" : db.AsString(0);
    }
    // Runs a page or data route as the station's router would.
    std::string Call(const std::string& name, TPageRequest request, bool data = false) {
        request.Document = name;
        request.IsLocal = true;
        TPageResponse response;
        for (const auto& route : data ? CompetitionDataRoutes() : CompetitionPageRoutes())
            if (route.Name == name) return route.Handler(request, response);
        ADD_FAILURE() << "no route " << name;
        return "";
    }

    const testkit::TempDir& dir = testkit::Station();
};

} // namespace ws::testing_station
