/*
 * Checks the team page against a test competition. The overall and category places on a team's
 * page must match the places the reports give under three ranking rules, ties included. The page
 * must also list each weigh-in, with discards marked and left out of the day totals, and show
 * photo thumbnails for counted weigh-ins only. TeamOfRequest must find a team by id or by the name
 * a report shows.
 */
#include "results/team_page.h"

#include "results/results_report.h"

#include "competition/catch_photos.h"
#include "support/file_utils.h"

#include "report_html.h"
#include "support/url_coding.h"
#include "testkit/results_competition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace ws {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::FirstCells;
using testkit::Positions;
using testkit::TResultsCompetition;

// Overall, category and division place of the page, in that order.
std::vector<std::string> PagePlaces(const std::string& html) {
    // Captures the text of each teamplace cell in page order.
    return testkit::AllMatches(html, "<td class=\"tdright teamplace\">([^<]*)</td>");
}

// Pairs each row's first cell, the team name, with its position by index, stopping at the shorter
// list; a repeated name keeps only its last position.
std::map<std::string, std::string> ReportPlaces(const std::string& file, TReportKind kind,
                                                const TCompRec& record) {
    std::string html = ResultsReport(file, kind, record);
    auto names = FirstCells(html);
    auto places = Positions(html);
    std::map<std::string, std::string> byName;
    for (std::size_t i = 0; i < names.size() && i < places.size(); ++i)
        byName[names[i]] = places[i];
    return byName;
}

// The team page says the place the reports give, ties and the rules' direction included.
TEST(TeamPage, ItsPlacesAreTheReportsPlaces) {
    // Teams 2 and 3 both weigh 40 and, in the points cases, both have 1, so every case includes a
    // tie.
    struct TCase {
        const char* Rules;
        std::vector<double> Results; // T_GPPOINTS per team, when the rules rank by them
    } cases[] = {
        {"max=0\n", {}},
        {"max=100\ngptype=1\n", {3, 1, 1, 2, 5}}, // fewest first
        {"max=100\ngptype=0\n", {3, 1, 1, 2, 5}}, // most first
    };
    for (const auto& c : cases) {
        TResultsCompetition comp;
        comp.SetRules(c.Rules);
        comp.AddScoringTeam({1, "A1", "ADULT", "North"}, 50);
        comp.AddScoringTeam({2, "A2", "ADULT", "South"}, 40);
        comp.AddScoringTeam({3, "A3", "ADULT", "North"}, 40);
        comp.AddScoringTeam({4, "J1", "JUNIOR", "North"}, 30);
        comp.AddScoringTeam({5, "J2", "JUNIOR", "South"}, 60);
        for (std::size_t i = 0; i < c.Results.size(); ++i)
            comp.Exec("UPDATE TEAM SET T_GPPOINTS = " + std::to_string(c.Results[i]) +
                      " WHERE T_ID = " + std::to_string(i + 1));
        // With no per-team results the rules' points are filled from the total points.
        if (c.Results.empty()) comp.Exec("UPDATE TEAM SET T_GPPOINTS = T_TOTALPOINTS");
        TCompRec record = comp.Record();
        auto overall = ReportPlaces(comp.File(), TReportKind::rkOverall, record);
        auto category = ReportPlaces(comp.File(), TReportKind::rkCategory, record);
        ASSERT_EQ(overall.size(), 5u) << c.Rules;
        for (long long id = 1; id <= 5; ++id) {
            std::string page = TeamPageBody(comp.File(), record, id);
            std::string name =
                comp.Value("SELECT T_NAME FROM TEAM WHERE T_ID = " + std::to_string(id));
            auto places = PagePlaces(page);
            // Three places are expected, overall, category and division, though only the first two
            // are compared with reports.
            ASSERT_EQ(places.size(), 3u) << page;
            EXPECT_EQ(places[0], overall[name]) << c.Rules << " overall " << name;
            EXPECT_EQ(places[1], category[name]) << c.Rules << " category " << name;
        }
    }
}

TEST(TeamPage, ListsItsWeighInsWithDiscardsMarkedAndItsDayTotals) {
    TResultsCompetition comp;
    comp.SetTeamMax(2);
    comp.AddTeam({1, "Alpha", "ADULT", "North", "T1"});
    comp.AddTeam({2, "Bravo", "ADULT", "North", "T2"});
    comp.AddAngler(1, "Ann");
    comp.AddAngler(1, "Bob");
    // Alpha has three weigh-ins on two days, the 10:00 one discarded; Bravo has one with 12
    // points.
    comp.AddWeighIn(
        {.Team = 1, .Fish = 2, .Weight = 3.5, .Points = 5.5, .When = "2026-06-01 09:00:00"});
    comp.AddWeighIn({.Team = 1,
                     .Fish = 1,
                     .Weight = 9,
                     .Points = 10,
                     .When = "2026-06-01 10:00:00",
                     .Discard = 1});
    comp.AddWeighIn(
        {.Team = 1, .Fish = 1, .Weight = 1.25, .Points = 2.25, .When = "2026-06-02 11:00:00"});
    comp.AddWeighIn({.Team = 2, .Fish = 4, .Weight = 8, .Points = 12});
    std::string page = TeamPageBody(comp.File(), comp.Record(), 1);
    EXPECT_THAT(page, HasSubstr(">Alpha</div>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"tdleft\">Ann, Bob</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"tdleft\">ADULT</td>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"tdleft\">North</td>"));
    // Day totals leave the discarded weigh-in out.
    auto days = testkit::AllMatches(page, "<tr><td class=\"tdleft\">(2026-06-0[12])</td>"
                                          "<td class=\"tdright\">([0-9]+)</td>");
    EXPECT_EQ(days, (std::vector<std::string>{"2026-06-01", "2026-06-02"}));
    // Day one counts only the 09:00 weigh-in: 2 fish, 3.500 weight, 5.500 points, the discarded 1
    // fish at 9 being left out.
    EXPECT_THAT(page,
                HasSubstr("<td class=\"tdleft\">2026-06-01</td><td class=\"tdright\">2</td>"
                          "<td class=\"tdright\">3.500</td><td class=\"tdright\">5.500</td>"));
    // Every weigh-in is listed; only the discarded one is marked.
    EXPECT_EQ(
        testkit::AllMatches(
            page, "<tr(?: class=\"discarded\")?><td class=\"tdleft\">(2026-[0-9-]+ [^<]*)</td>")
            .size(),
        3u);
    auto marked =
        testkit::AllMatches(page, "<tr class=\"discarded\"><td class=\"tdleft\">([^<]*)</td>");
    EXPECT_EQ(marked, (std::vector<std::string>{"2026-06-01 10:00:00"}));
    EXPECT_THAT(page, HasSubstr("<td class=\"rowmark\"><tl>Discarded</tl></td>"));
    // The 12 points belong to Bravo, so seeing them here means another team's weigh-in leaked in.
    EXPECT_THAT(page, Not(HasSubstr("12.000"))) << "another team's weigh-in";
    // An id with no team gives the notice instead of a page.
    EXPECT_THAT(TeamPageBody(comp.File(), comp.Record(), 7), HasSubstr("No such team"));
}

// Each counted weigh-in with a photo shows its thumbnail through the page that checks the
// weigh-in; a discarded one's photo is hidden with it; without photos there is no column.
TEST(TeamPage, ShowsTheThumbnailOfEachCountedWeighInsPhoto) {
    TResultsCompetition comp;
    comp.AddTeam({1, "Alpha"});
    comp.AddTeam({2, "Bravo"});
    comp.AddWeighIn({.Team = 1, .Weight = 2, .When = "2026-06-01 09:00:00", .Id = 11});
    comp.AddWeighIn(
        {.Team = 1, .Weight = 3, .When = "2026-06-01 10:00:00", .Discard = 1, .Id = 12});
    comp.AddWeighIn({.Team = 1, .Weight = 4, .When = "2026-06-01 11:00:00", .Id = 13});
    comp.AddWeighIn({.Team = 2, .Weight = 5, .When = "2026-06-01 12:00:00", .Id = 14});
    // Before any photo file exists the page has no photo column at all.
    EXPECT_THAT(TeamPageBody(comp.File(), comp.Record(), 1), Not(HasSubstr("<tl>Photo</tl>")));

    std::filesystem::create_directories(CatchPhotoDirectory(comp.File()));
    // Photos exist for weigh-in 11 (counted), 12 (discarded) and 14 (Bravo's), each in display and
    // thumb size; 13 has none.
    for (const char* id : {"11", "12", "14"})
        for (TPhotoSize size : {TPhotoSize::Display, TPhotoSize::Thumb})
            ASSERT_TRUE(WriteFileText(CatchPhotoFile(comp.File(), id, size), "jpeg"));
    std::string page = TeamPageBody(comp.File(), comp.Record(), 1);
    EXPECT_THAT(page, HasSubstr("<th><tl>Photo</tl></th>"));
    // The img part is optional in the pattern, so each photo cell yields a match and an empty
    // capture where no thumbnail is shown.
    auto thumbs = testkit::AllMatches(page, "<td class=\"teamphoto\">(?:<a[^>]*><img src=\""
                                            "catchphoto\\?wid=([0-9]+)&amp;size=thumb\")?");
    EXPECT_EQ(thumbs, (std::vector<std::string>{"11", "", ""}))
        << "in time order: 11 shown, 12 discarded, 13 without a photo; 14 is Bravo's\n"
        << page;
}

TEST(TeamPage, FindsTheTeamByIdOrByTheNameAReportShows) {
    TResultsCompetition comp;
    comp.SetTeamMax(2);
    comp.AddTeam({1, "Alpha"});
    comp.AddTeam({2, "Bravo & Co"});
    comp.AddAngler(1, "Ann");
    comp.AddAngler(1, "Bob");
    struct TCase {
        std::vector<std::string> Params;
        std::optional<long long> Team;
    } cases[] = {
        {{"2"}, 2},
        {{"name=Bravo%20%26%20Co"}, 2},
        {{"name=Alpha+(Ann%2CBob)"}, 1}, // as the overall report shows it
        {{"name=Alpha"}, 1},
        {{"name=Alpha (Bob)"}, std::nullopt},
        {{"name=Nobody"}, std::nullopt},
        {{"abc"}, std::nullopt},
        {{"9"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamOfRequest(comp.File(), c.Params), c.Team)
            << (c.Params.empty() ? "none" : c.Params[0]);
    // The name as the overall report writes it finds its team.
    comp.AddWeighIn({.Team = 1, .Weight = 2, .Points = 2});
    auto shown = FirstCells(ResultsReport(comp.File(), TReportKind::rkOverall, comp.Record()));
    ASSERT_EQ(shown, std::vector<std::string>{"Alpha (Ann,Bob)"});
    // Encoding the name exactly as the report shows it must lead back to team 1.
    EXPECT_EQ(TeamOfRequest(comp.File(), {"name=" + UrlEncode(shown[0])}), 1);
}

} // namespace
} // namespace ws
