/*
 * Gives each weigh-in test a competition file with teams 1 and 2 and default settings. TearDown
 * clears the published competition and settings so no test sees another's state.
 */
#pragma once
// A competition file with two teams and two species, made current for the handlers.
#include "competition/current_competition.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "testkit/results_competition.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws::testkit {

class WeighInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        comp.AddTeam({.Id = 1, .Name = "Bream Team", .Tag = "T1"});
        comp.AddTeam({.Id = 2, .Name = "Anchor Crew", .Tag = "T2"});
        PublishSettings(TSettings{});
    }
    void TearDown() override {
        PublishCurrentCompetition({});
        PublishSettings(TSettings{});
    }
    // The record is read at the call, so tests that change rules or teams afterwards must call
    // this again before going through the handlers.
    void MakeCurrent() { PublishCurrentCompetition({comp.File(), comp.Record()}); }
    void UseSettings(const std::function<void(TSettings&)>& change) {
        TSettings settings;
        change(settings);
        PublishSettings(settings);
    }
    // The where text is pasted into the SQL as is. The default 1=1 counts every weigh-in row.
    std::string Count(const std::string& where = "1=1") const {
        return comp.Value("SELECT COUNT(*) FROM WEIGHIN WHERE " + where);
    }
    // The form as the page posts it for a metric competition.
    static std::vector<std::string> Form(const std::string& team = "1",
                                         const std::string& weight = "2.5") {
        // The weight can be overridden to try other number formats; every other count is fixed.
        return {"scaleteam=" + team,     "scalespecies=1", "scalefish=2",
                "scaledead=0",           "scaleshort=0",   "scalelength=0",
                "scaleweight=" + weight, "scalelate=0",    "scaletourbonus=0"};
    }

    TResultsCompetition comp;
};

} // namespace ws::testkit
