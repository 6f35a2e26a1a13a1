/*
 * Tests how a competition record is read from its database, and the rules for publishing the
 * shared current competition. CompRecTest makes a fresh competition file before each test, while
 * the plain tests need no file. The publish tests select a record with PublishCurrentCompetition,
 * then try updates for the selected file and for another. They publish an empty selection at the
 * end so later tests start with none.
 */
#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "competition/station_hooks.h"
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "support/program_state.h"
#include "testkit/competition_file.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <utility>

namespace ws {
namespace {

using testkit::TempDir;

class CompRecTest : public ::testing::Test {
  protected:
    // Each test gets its own competition file in the temporary competitions directory, which goes
    // away with dir.
    void SetUp() override { file = testkit::NewCompetitionFile(dir.File("competitions/")); }
    void Run(const std::string& sql) { testkit::Exec(file, sql); }

    TempDir dir;
    std::string file;
};

// Teams are inserted out of id order to show TeamList is sorted by id. The rules text shows the
// formula is taken from its Expression line with the outer spaces trimmed.
TEST_F(CompRecTest, ReadsTheCompetitionTeamsAndSpecies) {
    Run("UPDATE COMPETITION SET C_NAME='Bass Cup', C_DATE='2026-03-07', C_STARTTIME='06:30', "
        "C_VENUE='Vaal', C_GRAND_PRIX_RULES='bagsize=5\r\nExpression = numfish * 2 \r\n'");
    Run(testkit::InsertTeam({.Id = 7,
                             .Name = "Zebra",
                             .Category = "Open",
                             .Division = "ZA",
                             .Tag = "12",
                             .TourTeamLink = 70}));
    Run(testkit::InsertTeam({.Id = 3,
                             .Name = "Anchors",
                             .Category = "Junior",
                             .Division = "NA",
                             .Tag = "4",
                             .TourTeamLink = 30}));
    Run(testkit::InsertSpecies(1, 2, "CARP"));

    TValueOr<TCompRec> read = ReadCompInfo(file);
    ASSERT_TRUE(read) << read.Message();
    const TCompRec& r = *read;
    EXPECT_EQ(r.CompName, "Bass Cup");
    EXPECT_EQ(r.CompDate, "2026-03-07");
    EXPECT_EQ(r.StartTime, "06:30");
    EXPECT_EQ(r.Version, "2018001");
    EXPECT_EQ(r.Expression, "numfish * 2");
    // Each team line is id, name, category, division wrapped in a flag element, tag and a trailing
    // comma, ending with CR LF.
    EXPECT_EQ(r.TeamList, "3,Anchors,Junior,<flag size=\"16\">NA</flag>,4,\r\n"
                          "7,Zebra,Open,<flag size=\"16\">ZA</flag>,12,\r\n");
    EXPECT_NE(r.SpeciesList.find("CARP,2"), std::string::npos) << r.SpeciesList;
    EXPECT_EQ(r.TeamIDs.size(), 3u) << r.TeamIDs;
    // With no weigh-ins stored the last weigh-in id is empty text.
    EXPECT_EQ(r.LastWeighInID, "");
}

// A fresh file has no rules and no teams, so the record falls back to the default formula and a
// first team id of -1.
TEST_F(CompRecTest, EmptyRulesGiveTheDefaultFormulaAndNoTeamsGiveNoFirstTeam) {
    TCompRec r = GetCompInfo(file);
    EXPECT_EQ(r.Expression, DefaultFormula);
    EXPECT_EQ(r.FirstTeamID, "-1");
    EXPECT_EQ(r.TeamMax, "1");
}

// ReadCompInfo reports a missing file as an error, while GetCompInfo absorbs it and returns
// defaults dated today. ReadLastWeighInID gives empty text for the same file.
TEST(CompRec, MissingFileKeepsTheDefaultsAndReportsTheError) {
    TempDir dir;
    TValueOr<TCompRec> read = ReadCompInfo(dir.File("none.FDB"));
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.Message().empty());
    TCompRec r = GetCompInfo(dir.File("none.FDB"));
    EXPECT_EQ(r.StartTime, "07:00");
    EXPECT_EQ(r.CompDate, DateText(Today()));
    EXPECT_EQ(ReadLastWeighInID(dir.File("none.FDB")), "");
}

// NewGUID gives 32 lower-case hex digits and differs between calls. WithoutLineBreaks drops only
// CR LF pairs, so a bare LF and the plus sign stay.
TEST(CompRec, GuidsAndLineBreaks) {
    std::string guid = NewGUID();
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{32}"))) << guid;
    EXPECT_NE(guid, NewGUID());
    EXPECT_EQ(WithoutLineBreaks("a\r\nb+c\nd"), "ab+c\nd");
}

// Records are copied whole whenever a field of the current one changes: the copies share each
// fragment's text, and a write to one copy never shows in another.
TEST(CompRec, CopiesShareFragmentsUntilOneIsWritten) {
    TCompRec first = CompDefaults();
    first.SetFragment(TResultsPage::Overall, std::string(4096, 'o'));
    first.Fragment(TResultsPage::Weighed) = "weighed";
    // second and third are whole copies of first, made before any of them writes.
    const TCompRec second = first;
    TCompRec third = first;
    // Reading through std::as_const uses the const Fragment, so the pointer check never goes
    // through the writable accessor that a later write uses; equal data pointers show the text is
    // shared.
    EXPECT_EQ(std::as_const(first).Fragment(TResultsPage::Overall).data(),
              second.Fragment(TResultsPage::Overall).data());
    EXPECT_EQ(std::as_const(second).Fragment(TResultsPage::Weighed).data(),
              std::as_const(third).Fragment(TResultsPage::Weighed).data());

    // A write through the non-const Fragment and a replacement through SetFragment both change
    // third alone.
    third.Fragment(TResultsPage::Weighed) += " and more";
    third.SetFragment(TResultsPage::Overall, "replaced");
    EXPECT_EQ(second.Fragment(TResultsPage::Weighed), "weighed");
    EXPECT_EQ(std::as_const(first).Fragment(TResultsPage::Overall), std::string(4096, 'o'));
    EXPECT_EQ(third.Fragment(TResultsPage::Weighed), "weighed and more");
    EXPECT_EQ(std::as_const(third).Fragment(TResultsPage::Overall), "replaced");
    // A fragment never set reads as empty.
    EXPECT_EQ(second.Fragment(TResultsPage::DivTotal), "");
}

// A refreshed record for b.FDB is refused while a.FDB is selected, and the shown fragment stays
// empty; the same record for a.FDB is taken.
TEST(CurrentCompetition, ARefreshForAFileNoLongerSelectedIsDropped) {
    PublishCurrentCompetition({"a.FDB", CompDefaults()});
    TCompRec refreshed = CompDefaults();
    refreshed.Fragment(TResultsPage::Overall) = "<table>";
    EXPECT_FALSE(PublishCompInfoFor("b.FDB", refreshed));
    EXPECT_EQ(CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall), "");
    EXPECT_TRUE(PublishCompInfoFor("a.FDB", refreshed));
    EXPECT_EQ(CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall), "<table>");
    // An empty current competition clears the shared selection for later tests.
    PublishCurrentCompetition({});
}

} // namespace
} // namespace ws

namespace ws {
namespace {

// Id 41 is inserted before 7, and the last id read is the highest, 41, not the one inserted last.
TEST_F(CompRecTest, TheLastWeighInIdIsReadWithTheRest) {
    Run(testkit::InsertSpecies(1, 1, "BASS"));
    Run(testkit::InsertTeam({.Id = 1, .Name = "T"}));
    Run(testkit::InsertWeighIn({.Team = 1, .Id = 41}));
    Run(testkit::InsertWeighIn({.Team = 1, .Id = 7}));
    EXPECT_EQ(GetCompInfo(file).LastWeighInID, "41");
    EXPECT_EQ(ReadLastWeighInID(file), "41");
}

} // namespace
} // namespace ws

namespace ws {
namespace {

// Devices weigh in at once: whichever answer comes last, the last weigh-in id is the highest
// one stored, and the rest of the record is left as it is.
TEST(CurrentCompetition, AStoredWeighInRaisesTheLastWeighInIdOnly) {
    // Each case shows a.FDB with a given last id. A stored id raises it only when higher, so 41
    // after 42 leaves 42 and still counts as published. A weigh-in for b.FDB is refused. The name
    // never changes.
    struct TCase {
        const char* Name;
        std::string Shown;
        std::string File;
        long long Stored;
        bool Published;
        std::string Expected;
    } cases[] = {
        {"first weigh-in", "", "a.FDB", 1, true, "1"},
        {"next weigh-in", "41", "a.FDB", 42, true, "42"},
        {"an earlier one answered later", "42", "a.FDB", 41, true, "42"},
        {"a file no longer selected", "41", "b.FDB", 50, false, "41"},
    };
    for (const auto& c : cases) {
        TCompRec shown = CompDefaults();
        shown.CompName = "Spring Cup";
        shown.LastWeighInID = c.Shown;
        PublishCurrentCompetition({"a.FDB", shown});
        EXPECT_EQ(PublishStoredWeighIn(c.File, c.Stored), c.Published) << c.Name;
        EXPECT_EQ(CurrentCompetition()->CompInfo.LastWeighInID, c.Expected) << c.Name;
        EXPECT_EQ(CurrentCompetition()->CompInfo.CompName, "Spring Cup") << c.Name;
    }
    std::vector<std::string> refreshed;
    // The hook records which file RefreshAfterWeighIn asks to refresh, so the test sees both the
    // raised id and a single refresh for a.FDB.
    InstallStationHooks({.RefreshResultsAndDashboard = [&](const std::string& file) {
        refreshed.push_back(file);
    }});
    RefreshAfterWeighIn("a.FDB", 43);
    // Empty hooks remove the lambda before the vector it captures by reference goes out of scope.
    InstallStationHooks({});
    EXPECT_EQ(CurrentCompetition()->CompInfo.LastWeighInID, "43");
    EXPECT_EQ(refreshed, std::vector<std::string>{"a.FDB"});
    PublishCurrentCompetition({});
}

// The name is changed behind the shown record. While the results hook runs, the fragments are
// still the ones shown before, and afterwards the new name read from the file is published.
TEST_F(CompRecTest, AReloadKeepsTheFragmentsUntilTheResultsRefreshReplacesThem) {
    TCompRec shown = GetCompInfo(file);
    shown.Fragment(TResultsPage::Overall) = "<table id=\"results\">";
    PublishCurrentCompetition({file, shown});
    Run("UPDATE COMPETITION SET C_NAME='Renamed'");
    std::string seenByRefresh;
    InstallStationHooks({.RefreshResultsAndDashboard = [&](const std::string&) {
        seenByRefresh = CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall);
    }});
    RefreshAfterChange(file);
    InstallStationHooks({});
    EXPECT_EQ(CurrentCompetition()->CompInfo.CompName, "Renamed");
    EXPECT_EQ(seenByRefresh, "<table id=\"results\">");
    PublishCurrentCompetition({});
}

} // namespace
} // namespace ws

namespace ws {
namespace {

// What a reader sees after writers publish in a given order: the data of one and the fragments
// of another, never an older part over a newer one.
TEST(CurrentCompetition, APartReadEarlierNeverReplacesOneReadLater) {
    auto record = [](const std::string& name, const std::string& results) {
        TCompRec r = CompDefaults();
        r.CompName = name;
        r.Fragment(TResultsPage::Overall) = results;
        return r;
    };
    // Data steps publish the name part of a record and fragment steps only its fragments, so the
    // stale half of each record must never show.
    enum TKind { Data, Fragments };
    struct TStep {
        TKind Kind;
        int Ticket; // the order in which the writers read the file
        bool Published;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        std::string ShownName, ShownResults;
    } cases[] = {
        // A refresh that started before a reload finishes after it.
        {"refresh outlived by a reload",
         {{Data, 2, true}, {Fragments, 1, true}},
         "data2",
         "fragments1"},
        {"two reloads finish in reverse", {{Data, 2, true}, {Data, 1, false}}, "data2", ""},
        {"two refreshes finish in reverse",
         {{Fragments, 2, true}, {Fragments, 1, false}},
         "selected",
         "fragments2"},
        {"in order", {{Fragments, 1, true}, {Data, 2, true}}, "data2", "fragments1"},
    };
    for (const auto& c : cases) {
        PublishCurrentCompetition({"a.FDB", record("selected", "")});
        // Steps use offsets from a ticket taken now, so Ticket 2 counts as reading the file after
        // Ticket 1.
        TPublishTicket base = TakePublishTicket();
        for (const auto& step : c.Steps) {
            TPublishTicket ticket = base + step.Ticket;
            TCompRec read = step.Kind == Data
                                ? record("data" + std::to_string(step.Ticket), "stale")
                                : record("stale", "fragments" + std::to_string(step.Ticket));
            // Each part keeps its own latest ticket. Fragments read at ticket 1 are still taken
            // after data from ticket 2, but an older ticket of the same kind is refused.
            bool published = step.Kind == Data ? PublishCompData("a.FDB", read, ticket)
                                               : PublishCompFragments("a.FDB", read, ticket);
            EXPECT_EQ(published, step.Published) << c.Name;
        }
        EXPECT_EQ(CurrentCompetition()->CompInfo.CompName, c.ShownName) << c.Name;
        EXPECT_EQ(CurrentCompetition()->CompInfo.Fragment(TResultsPage::Overall), c.ShownResults)
            << c.Name;
    }
    // Both kinds are refused for a file that is not selected, even with a fresh ticket.
    TCompRec other = record("other", "other");
    EXPECT_FALSE(PublishCompData("b.FDB", other, TakePublishTicket()));
    EXPECT_FALSE(PublishCompFragments("b.FDB", other, TakePublishTicket()));
    PublishCurrentCompetition({});
}

} // namespace
} // namespace ws
