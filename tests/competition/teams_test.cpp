/*
 * Tests the team list, the edit page and team saving on a Bass Cup competition. The Teams fixture
 * inserts three teams out of name order, gives Anchors the anglers Ann and Bob, and selects the
 * competition as current. List renders the list page for the given parameters. EditPost turns an
 * edit page back into the fields a browser would post, which PostedTeamRows and UpdateTeams then
 * save. The tests cover sorting, how anglers appear in team names, category choices, saves that
 * stop at a failing row, deletion of weighed teams and new teams in a local competition.
 */
#include "competition/comp_actions.h"
#include "competition/comp_info.h"
#include "competition/teams.h"
#include "station_fixture.h"

namespace ws {
namespace {

using testkit::StationTest;

class Teams : public StationTest {
  protected:
    void SetUp() override {
        StationTest::SetUp();
        file = NewCompetition("Bass Cup");
        Run(file, testkit::InsertTeam({.Id = 11,
                                       .Name = "Anchors",
                                       .Category = "Open",
                                       .Tag = "7",
                                       .TourTeamLink = 110}));
        Run(file, testkit::InsertTeam({.Id = 12,
                                       .Name = "Zebras",
                                       .Category = "Junior",
                                       .Tag = "9",
                                       .TourTeamLink = 120}));
        Run(file, testkit::InsertTeam({.Id = 13,
                                       .Name = "Marlins (B)",
                                       .Category = "Open",
                                       .Tag = "8",
                                       .TourTeamLink = 130}));
        // Anglers hang on the tour team link, 110, not on the team id 11.
        Run(file, testkit::InsertAngler(110, "Ann", ""));
        Run(file, testkit::InsertAngler(110, "Bob", ""));
        // The list pages show the current competition, so the file is selected here, and selected
        // again after a change to it.
        SelectCompetition(file);
    }
    std::string List(std::vector<std::string> params) {
        TPageRequest request;
        request.Params = std::move(params);
        return TeamListPage(request);
    }
    std::vector<std::string> EditPost(const std::string& page) {
        // The values the browser posts: every input's name and value in order.
        std::vector<std::string> fields;
        std::size_t at = 0;
        while ((at = page.find("name=\"", at)) != std::string::npos) {
            // Skips the six characters of name=" to reach the name itself.
            at += 6;
            std::string name = page.substr(at, page.find('"', at) - at);
            auto value = page.find("value=\"", at);
            auto close = page.find('>', at);
            // Only row fields, named index~column, are kept, and only when their value attribute
            // comes before the tag closes. Otherwise the value belongs to a later tag or is
            // missing.
            if (name.find('~') == std::string::npos || value > close) continue;
            // Skips the seven characters of value=".
            value += 7;
            fields.push_back(name + "=" + page.substr(value, page.find('"', value) - value));
        }
        return fields;
    }
    std::string file;
};

TEST_F(Teams, ListIsSortedByNameAndHeadersReverseTheDirection) {
    std::string page = List({});
    EXPECT_LT(page.find("Anchors"), page.find("Marlins"));
    EXPECT_LT(page.find("Marlins"), page.find("Zebras"));
    // While the list is sorted by name ascending, the Tag header links to a descending sort of its
    // own column.
    EXPECT_THAT(page, HasSubstr("<a href=\"teams?sortby=2&sortdir=desc&\"><tl>Tag</tl></a>"));
    EXPECT_THAT(page, HasSubstr("<a href=\"teamprofile?teamid=11&\">Anchors</a>")) << page;

    page = List({"sortby=2", "sortdir=desc"});
    EXPECT_LT(page.find("Zebras"), page.find("Marlins"));
    EXPECT_LT(page.find("Marlins"), page.find("Anchors"));
    EXPECT_THAT(page, HasSubstr("<a href=\"teams?sortby=1&sortdir=asc&\"><tl>Team</tl></a>"));

    // A sortby with trailing text and an unknown sortdir fall back to name ascending, so the
    // headers again offer desc.
    page = List({"sortby=1;drop table team", "sortdir=sideways"});
    EXPECT_LT(page.find("Anchors"), page.find("Zebras"));
    EXPECT_THAT(page, HasSubstr("sortdir=desc&"));
}

TEST_F(Teams, TeamsOfSeveralAnglersShowTheirAnglersAndSaveTheNameAlone) {
    // With two anglers allowed, team names carry their anglers. The competition is selected again
    // so the change is picked up.
    Run(file, "UPDATE COMPETITION SET C_TEAM_MAX = 2");
    SelectCompetition(file);
    EXPECT_THAT(List({}), HasSubstr("Anchors (Ann - Bob)"));
    EXPECT_THAT(GetCompInfo(file).TeamList, HasSubstr("Anchors (Ann - Bob)"));
    std::string edit = TeamEditPage(file);
    // The edit field puts the anglers in brackets joined by commas, where the list joins them with
    // " - ".
    EXPECT_THAT(edit, HasSubstr("value=\"Anchors (Ann,Bob)\"")) << edit;

    auto rows = PostedTeamRows(EditPost(edit));
    ASSERT_EQ(rows.size(), 3u);
    // Saving the posted rows unchanged stores the bare name, because the bracketed anglers are
    // taken off again.
    TResult saved = UpdateTeams(file, "", rows);
    ASSERT_TRUE(saved) << saved.Message;
    EXPECT_EQ(Value(file, "SELECT T_NAME FROM TEAM WHERE T_ID = 11"), "Anchors");
    // A team without anglers is shown, and saved, by its name alone: no empty brackets, and
    // brackets of its own name stay.
    EXPECT_THAT(List({}), HasSubstr(">Zebras</a>")) << List({});
    EXPECT_THAT(List({}), Not(HasSubstr("()")));
    EXPECT_THAT(GetCompInfo(file).TeamList, HasSubstr("12,Zebras,"));
    EXPECT_THAT(edit, HasSubstr("value=\"Zebras\"")) << edit;
    EXPECT_THAT(edit, HasSubstr("value=\"Marlins (B)\""));
    EXPECT_EQ(Value(file, "SELECT T_NAME FROM TEAM WHERE T_ID = 12"), "Zebras");
    EXPECT_EQ(Value(file, "SELECT T_NAME FROM TEAM WHERE T_ID = 13"), "Marlins (B)");
}

TEST_F(Teams, SavingWithOneAnglerKeepsBracketsAndCategoriesWithoutAList) {
    std::string edit = TeamEditPage(file);
    EXPECT_THAT(edit, Not(HasSubstr("<select"))); // no categories configured: shown as text
    auto rows = PostedTeamRows(EditPost(edit));
    ASSERT_EQ(rows.size(), 3u);
    // Only team 12's tag is changed, and its category, typed as text, stays as it was.
    for (auto& row : rows)
        if (row.Id == "12") row.Tag = "42";
    TResult saved = UpdateTeams(file, "", rows);
    ASSERT_TRUE(saved) << saved.Message;
    EXPECT_EQ(Value(file, "SELECT T_NAME FROM TEAM WHERE T_ID = 13"), "Marlins (B)");
    EXPECT_EQ(Value(file, "SELECT T_CATEGORY FROM TEAM WHERE T_ID = 12"), "Junior");
    EXPECT_EQ(Value(file, "SELECT T_TAG FROM TEAM WHERE T_ID = 12"), "42");
}

TEST_F(Teams, CategoriesOfTheCompetitionBecomeAChoice) {
    // Categories are stored one per line.
    Run(file, "UPDATE COMPETITION SET C_CATEGORIES = 'open' || ASCII_CHAR(10) || 'Junior'");
    std::string edit = TeamEditPage(file);
    auto select = edit.find("<select");
    ASSERT_NE(select, std::string::npos);
    // The options are not in stored order: Junior comes before open.
    EXPECT_LT(edit.find(">Junior<", select), edit.find(">open<", select));
}

TEST_F(Teams, AFailingRowStopsTheSaveAndReportsIt) {
    // The row fields, in order, are id, tour team link, tour link, name, category, division, tag
    // and anglers.
    std::vector<TTeamRow> rows{{"11", "110", "-1", "Anchors", "Open", "", "1", ""},
                               {"12", "120", "-1", "Zebras", "Junior", "", "tag too long!", ""},
                               {"13", "130", "-1", "Marlins (B)", "Open", "", "3", ""}};
    TResult saved = UpdateTeams(file, "", rows);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.Message.empty());
    // Rows are saved in order up to the failing one. Anchors already has its new tag 1, while
    // Marlins, after the failing row, keeps tag 8.
    EXPECT_EQ(Value(file, "SELECT T_TAG FROM TEAM WHERE T_ID = 11"), "1");
    EXPECT_EQ(Value(file, "SELECT T_TAG FROM TEAM WHERE T_ID = 13"), "8");

    // An id that is not a plain number is refused.
    rows = {{"11 or 1=1", "110", "-1", "Anchors", "", "", "", ""}};
    EXPECT_FALSE(UpdateTeams(file, "", rows));
}

TEST_F(Teams, ATeamThatHasWeighedIsNotDeleted) {
    Run(file, testkit::InsertSpecies(1, 1, "BASS"));
    Run(file, testkit::InsertWeighIn({.Team = 11, .When = "NOW"}));
    DeleteTeam("11", file);
    DeleteTeam("12", file);
    // An id with extra SQL text after it deletes neither team 13 nor any other team.
    DeleteTeam("13 or 1=1", file);
    // Only team 12 is removed, because team 11 has a weigh-in.
    EXPECT_EQ(Value(file, "SELECT LIST(T_ID) FROM (SELECT T_ID FROM TEAM ORDER BY T_ID)"), "11,13");
}

TEST_F(Teams, ALocalCompetitionAddsTeamsWithTheirAnglers) {
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1");
    std::string edit = TeamEditPage(file);
    EXPECT_THAT(edit, HasSubstr("_add")) << "add-row control";
    // An id of -1 adds a team, and the row left empty adds none. Anchors' angler list is replaced
    // by Ann alone.
    std::vector<TTeamRow> rows{{"-1", "-1", "-1", "New Team", "", "", "5", "Cid, Dee"},
                               {"-1", "-1", "-1", "", "", "", "", ""}, // left empty
                               {"11", "110", "-1", "Anchors", "Open", "", "7", "Ann"}};
    TResult saved = UpdateTeams(file, "", rows);
    ASSERT_TRUE(saved) << saved.Message;
    std::string id = Value(file, "SELECT T_ID FROM TEAM WHERE T_NAME = 'New Team'");
    // In a local competition, a new team's tour team link is its own new id.
    EXPECT_EQ(Value(file, "SELECT T_TOUR_TEAM_LINK FROM TEAM WHERE T_ID = " + id), id);
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM"), "4");
    // The anglers posted as Cid, Dee are split at the comma and trimmed.
    EXPECT_EQ(Value(file, "SELECT LIST(A_NAME) FROM (SELECT A_NAME FROM ANGLERS WHERE "
                          "A_TEAM_LINK = " +
                              id + " ORDER BY A_NAME)"),
              "Cid,Dee");
    EXPECT_EQ(Value(file, "SELECT LIST(A_NAME) FROM ANGLERS WHERE A_TEAM_LINK = 110"), "Ann");
    Run(file, "UPDATE COMPETITION SET C_TEAM_MAX = 2");
    EXPECT_THAT(GetCompInfo(file).TeamList, HasSubstr("New Team (Cid - Dee)"));
}

} // namespace
} // namespace ws
