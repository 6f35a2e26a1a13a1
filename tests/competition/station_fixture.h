/*
 * Gives each test an empty station directory and a blank current competition. The blank
 * competition is published again on teardown, so a selection made by one test does not carry into
 * the next. NewCompetition, Run and Value work on real competition files through the testkit. Call
 * finds a page or data route by name and runs it as a local request.
 */
#pragma once
// A station directory in a temporary directory with real competition files.
#include "competition/current_competition.h"
#include "competition/routes.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/station_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ws::testkit {

class StationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EmptyStation();
        PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
    }
    void TearDown() override { PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()}); }

    // New files get tournament link 77, so tests that need a local competition set the link to -1
    // themselves.
    std::string NewCompetition(const std::string& name, const std::string& date = "2026-03-07") {
        std::string file = NewCompetitionFile(StationPaths()->Competitions());
        Run(file, "UPDATE COMPETITION SET C_NAME='" + name + "', C_DATE='" + date +
                      "', C_VENUE='Vaal', C_TOURNAMENT_LINK=77");
        return file;
    }
    void Run(const std::string& file, const std::string& sql) { Exec(file, sql); }
    std::string Value(const std::string& file, const std::string& sql) {
        return testkit::Value(file, sql);
    }
    // Runs a page or data route as the station's router would.
    std::string Call(const std::string& name, TPageRequest request, bool data = false) {
        request.Document = name;
        request.IsLocal = true;
        TPageResponse response;
        // The first route with a matching name handles the request. An unknown name fails the test
        // and returns an empty string.
        for (const auto& route : data ? CompetitionDataRoutes() : CompetitionPageRoutes())
            if (route.Name == name) return route.Handler(request, response);
        ADD_FAILURE() << "no route " << name;
        return "";
    }

    const TempDir& dir = Station();
};

} // namespace ws::testkit
