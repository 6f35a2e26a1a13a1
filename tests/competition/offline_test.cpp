/*
 * Drives the competition pages and data routes through StationTest against real competition files.
 * The tests create a competition from the new-competition form, add species and teams, select it
 * as current, check formulas, rescore weigh-ins after a rules change and import teams from CSV
 * uploads. Most tests post fields built by NewCompetitionFields and Post, then read the outcome
 * back with GetCompInfo or with SQL through Value. OnlyCompetition finds the file a page wrote,
 * and tests that expect no file rely on the fixture starting with an empty station directory. The
 * help tests inspect the HTML of the new-competition form and the help page.
 */
#include "competition/comp_info.h"
#include "competition/csv_import.h"
#include "competition/help_texts.h"
#include "competition/info_texts.h"
#include "competition/new_comp.h"
#include "competition/teams.h"
#include "scoring/tour_rules.h"
#include "station_fixture.h"

namespace ws {
namespace {

using testkit::Has;
using testkit::StationTest;

// A complete, valid new-competition form. Tests copy it and replace single fields, so every value
// here must pass validation on its own. Categories are separated by CRLF, the way a browser posts
// a textarea.
std::vector<std::string> NewCompetitionFields() {
    return {"compname=River Classic",
            "compdate=2026-06-20",
            "compstart=06:00",
            "compend=14:30",
            "compcountry=Namibia",
            "compprovince=Karas",
            "compvenue=Orange River",
            "teammax=2",
            "compcategories=Open\r\nJunior",
            "compdivisions=",
            "deadfish=-1",
            "shortfish=-0.5",
            "fishlength=0",
            "fishweight=2",
            "latepoints=-1",
            "bagsize=5",
            "max=50",
            "min=1",
            "gptype=0",
            "tie=1",
            "pointintervals=[1,10,2]",
            "expression=numfish times pntspecies plus valweight times pntweight"};
}

// Builds a POST request carrying the given name=value fields.
TPageRequest Post(std::vector<std::string> fields) {
    TPageRequest request;
    request.Method = "POST";
    request.PostFields = std::move(fields);
    return request;
}

// Returns the first .FDB file in the station's competitions directory, or an empty string when
// there is none. The extension comparison is case-sensitive.
std::string OnlyCompetition() {
    for (const auto& entry : std::filesystem::directory_iterator(StationPaths()->Competitions()))
        if (entry.path().extension() == ".FDB") return entry.path().string();
    return "";
}

using OfflineCompetition = StationTest;

TEST_F(OfflineCompetition, CreatedThroughThePagesWithSpeciesAndTeamsAndSelected) {
    // A valid form writes the file and answers with a page that leads on to the species step,
    // which the updatespecies check looks for.
    std::string page = Call("createcomp", Post(NewCompetitionFields()));
    std::string file = OnlyCompetition();
    ASSERT_FALSE(file.empty()) << page;
    EXPECT_THAT(page, HasSubstr("updatespecies")) << page;

    TCompRec r = GetCompInfo(file);
    EXPECT_EQ(r.CompName, "River Classic");
    EXPECT_EQ(r.CompDate, "2026-06-20");
    EXPECT_EQ(r.Country, "Namibia");
    // A competition created through the pages has no tournament link, which is marked by -1.
    EXPECT_EQ(r.TourLink, "-1");
    EXPECT_EQ(r.TeamMax, "2");
    EXPECT_EQ(r.Version, "2018001");
    // GPRules holds the scoring rules in serialised form, and TTourRules parses them back so the
    // test can check them.
    TTourRules rules(r.GPRules);
    EXPECT_EQ(rules.fishweight, 2);
    EXPECT_EQ(rules.tie, 1);
    EXPECT_EQ(rules.max, 50);
    // The bracketed triple [1,10,2] is read as one interval.
    ASSERT_EQ(rules.pointintervals.size(), 1u);
    // The worded expression is stored with times and plus turned into * and +, and with the spaces
    // dropped.
    EXPECT_EQ(rules.expression, "numfish*pntspecies+valweight*pntweight");
    // The fishweight value is also stored in a column of its own.
    EXPECT_EQ(Value(file, "SELECT C_WEIGHT_POINTS FROM COMPETITION"), "2");

    // Row fields are named column index~column, and an S_ID of -1 marks a new species, so this
    // post carries two new rows: Carp and Bass.
    page = Call("updatespecies",
                Post({"compfile=" + file, "0~S_ID=-1", "1~S_NAME=Carp", "2~S_POINTS=2.5",
                      "0~S_ID=-1", "1~S_NAME=Bass", "2~S_POINTS=1"}));
    EXPECT_THAT(page, Not(HasSubstr("Error"))) << page;
    // Bass was posted second but leads the list, so the list does not follow posting order. Each
    // entry starts with name,points.
    EXPECT_TRUE(GetCompInfo(file).SpeciesList.starts_with("Bass,1,"))
        << GetCompInfo(file).SpeciesList;

    // guid carries the GUID read back above. The anglers are posted comma-separated in one field.
    page = Call("updateteams",
                Post({"compfile=" + file, "guid=" + r.CompGUID, "0~T_ID=-1",
                      "1~T_TOUR_TEAM_LINK=-1", "2~T_TOUR_LINK=-1", "3~TEAM=Hooked",
                      "4~T_CATEGORY=Junior", "5~T_DIVISION=", "6~T_TAG=1", "7~ANGLERS=Eve, Finn"}));
    EXPECT_THAT(page, HasSubstr("Hooked")) << page;

    // setasdefault takes the competition file as its first path parameter.
    TPageRequest select;
    select.Params = {file, ""};
    Call("setasdefault", select);
    auto current = CurrentCompetition();
    EXPECT_EQ(current->CompFile, file);
    EXPECT_EQ(current->CompInfo.CompName, "River Classic");
    // The team list puts the anglers in brackets after the name, joined with " - ", and follows
    // them with the category.
    EXPECT_THAT(current->CompInfo.TeamList, HasSubstr("Hooked (Eve - Finn),Junior"))
        << current->CompInfo.TeamList;
}

// Each case breaks one field of the otherwise valid form. The page must name the problem, and no
// competition file may appear.
TEST_F(OfflineCompetition, BadFormsCreateNothing) {
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {{"compname", "", "name"},
                 {"compname", "A, B", "commas"},
                 {"compdate", "20/06/2026", "YYYY-MM-DD"},
                 {"teammax", "0", "Anglers per team"},
                 {"bagsize", "five", "Bag size"},
                 {"bagsize", "2.5", "Bag size"},
                 {"expression", "numfish * (", "formula"}};
    for (const auto& c : cases) {
        // A fresh copy is made each round, so only the current case's field is wrong.
        auto fields = NewCompetitionFields();
        for (auto& f : fields)
            if (f.starts_with(std::string(c.field) + "=")) f = std::string(c.field) + "=" + c.value;
        std::string page = Call("createcomp", Post(fields));
        EXPECT_THAT(page, HasSubstr(c.message)) << c.field << ": " << page.substr(0, 300);
        // An empty result means no .FDB was written, because the fixture starts each test with an
        // empty station.
        EXPECT_EQ(OnlyCompetition(), "") << c.field;
    }
}

TEST_F(OfflineCompetition, FormulaCheckAnswersPointsOrTheError) {
    TPageRequest request;
    // The parameters are percent-encoded, so the expression is numfish * 10 + valweight. One fish
    // of 1 kg scores 1 × 10 + 1 = 11.
    request.Params = {"expr=numfish%20*%2010%20%2B%20valweight", "fishweight=2"};
    // The last argument selects the data routes, which answer with OK: or Error: text.
    EXPECT_THAT(Call("checkformula", request, true), HasSubstr("OK: one fish of 1 kg scores 11"));
    // An expression that ends on an operator is answered with the error instead of points.
    request.Params = {"expr=numfish%20*"};
    EXPECT_TRUE(Call("checkformula", request, true).starts_with("Error: "));
}

TEST_F(OfflineCompetition, SpeciesThatWereWeighedStayAndBadRowsSaveNothing) {
    std::string file = NewCompetition("Local");
    Run(file, testkit::InsertSpecies(1, 1, "BASS"));
    Run(file, testkit::InsertSpecies(2, 1, "CARP"));
    Run(file, testkit::InsertTeam({.Id = 1, .Name = "T"}));
    // Once a weigh-in exists, the test expects BASS, species 1, to survive the deletions and CARP
    // to be removed.
    Run(file, testkit::InsertWeighIn({.Team = 1, .When = "NOW"}));
    DeleteSpecies("1", file);
    DeleteSpecies("2", file);
    EXPECT_EQ(Value(file, "SELECT LIST(S_NAME) FROM SPECIES"), "BASS");

    // A comma in one name fails the whole call, so the valid Pike row is not saved either.
    EXPECT_FALSE(UpdateSpecies(file, {{"-1", "Pike", "1"}, {"-1", "Trout, brown", "1"}}));
    // Points must be numeric.
    EXPECT_FALSE(UpdateSpecies(file, {{"-1", "Pike", "lots"}}));
    // Only BASS is left after both failed saves.
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM SPECIES"), "1");
}

using CsvImport = StationTest;

TEST_F(CsvImport, ReadsTeamsAndAnglersUnderTheHeader) {
    std::vector<std::string> errors;
    // Header names match regardless of case and order. The doubled quotes inside the quoted name
    // become single quotes, the blank line yields no team, and an empty Angler2 or Category column
    // adds nothing.
    auto teams = ParseTeamsCsv("\xEF\xBB\xBFTag,Name,Category,Angler1,Angler2\r\n"
                               "7,\"Reel \"\"Big\"\" Fish\",Open,Ann,Bob\r\n"
                               "\r\n"
                               "8,Solo,,Cy,\r\n",
                               errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_EQ(teams[0].Name, "Reel \"Big\" Fish");
    EXPECT_EQ(teams[0].Tag, "7");
    EXPECT_EQ(teams[0].Anglers, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(teams[1].Anglers, (std::vector<std::string>{"Cy"}));
}

TEST_F(CsvImport, EveryBadLineIsNamedAndNothingIsImported) {
    std::string file = NewCompetition("Local");
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1");
    std::string csv = "name,tag\n"
                      "Good,1\n"
                      ",2\n"
                      "\"Has, comma\",3\n"
                      "Long tag,12345678901\n";
    // The upload arrives as a file in the station's tmp directory and is set on the request as
    // UploadedFile.
    dir.Write("tmp/upload.csv", csv);
    TPageRequest request = Post({"compfile=" + file});
    request.UploadedFile = dir.File("tmp/upload.csv");
    std::string page = Call("importteamscsv", request);
    EXPECT_THAT(page, HasSubstr("Line 3: the name is empty")) << page;
    EXPECT_THAT(page, HasSubstr("Line 4: the name contains a comma"));
    EXPECT_THAT(page, HasSubstr("Line 5: the tag is longer"));
    // A single bad line is enough to import nothing, not even the Good row.
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM"), "0");
    // The uploaded file is removed after the import, even when the import fails.
    EXPECT_FALSE(std::filesystem::exists(request.UploadedFile));

    // A posted path outside the upload directory is neither read nor removed.
    dir.Write("competitions/keep.csv", "name\nSneaky\n");
    page = Call("importteamscsv",
                Post({"compfile=" + file, "csvfile=" + dir.File("competitions/keep.csv")}));
    EXPECT_THAT(page, HasSubstr("No file was uploaded")) << page;
    EXPECT_TRUE(std::filesystem::exists(dir.File("competitions/keep.csv")));

    std::vector<std::string> errors;
    EXPECT_TRUE(ParseTeamsCsv("tag,team name\n1,x\n", errors).empty());
    EXPECT_THAT(errors.at(0), HasSubstr("Line 1"));
}

TEST_F(CsvImport, RowsThatDoNotFitTheCompetitionAreRefusedByLine) {
    std::string file = NewCompetition("Local");
    // Categories are stored one per line, joined by a line feed.
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1, C_CATEGORIES = 'Open' || "
              "ASCII_CHAR(10) || 'Junior', C_DIVISIONS = 'North'");
    // An existing team already holds tag 7.
    Run(file, testkit::InsertTeam({.Id = 1, .Name = "Old", .Tag = "7"}));
    auto import = [&](const std::string& csv) {
        dir.Write("tmp/upload.csv", csv);
        TPageRequest request = Post({"compfile=" + file});
        request.UploadedFile = dir.File("tmp/upload.csv");
        return Call("importteamscsv", request);
    };
    // By file line, the rows are: tag 7 taken by the existing team, an unknown category, an
    // unknown division, two empty tags, and then tag 10 twice.
    std::string page = import("name,tag,category,division\n"
                              "Taken,7,Open,North\n"
                              "Senior,8,Senior,North\n"
                              "West,9,Open,West\n"
                              "NoTag,,Open,North\n"
                              "NoTagEither,,junior,\n"
                              "First,10,Open,North\n"
                              "Second,10,Open,North\n");
    struct TCase {
        const char* Error;
        bool Shown;
    } cases[] = {
        {"Line 2: the tag 7 is used by another team", true},
        {"Line 3: the category Senior is not one of the competition", true},
        {"Line 4: the division West is not one of the competition", true},
        {"Line 5:", false},
        {"Line 6:", false}, // empty tags may repeat; the category differs only in case
        {"Line 7:", false},
        {"Line 8: the tag 10 is used by another team", true},
    };
    // Has tells whether the page contains the text, so errors that must be shown and errors that
    // must be absent are both checked.
    for (const auto& c : cases)
        EXPECT_EQ(Has(page, c.Error), c.Shown) << c.Error << "\n" << page;
    // Any refused line keeps the whole file out, so only Old remains.
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM"), "1");

    // Without the refused rows the same two teams import. The lower-case junior is stored in the
    // competition's own spelling.
    page = import("name,tag,category\nNoTag,,Open\nNoTagEither,,junior\n");
    EXPECT_THAT(page, HasSubstr("2 <tl>teams imported</tl>")) << page;
    EXPECT_EQ(Value(file, "SELECT T_CATEGORY FROM TEAM WHERE T_NAME = 'NoTagEither'"), "Junior");
    // A single team is reported in the singular.
    page = import("name\nSolo\n");
    EXPECT_THAT(page, HasSubstr("1 <tl>team imported</tl>")) << page;

    // Without lists any category and division is taken.
    Run(file, "UPDATE COMPETITION SET C_CATEGORIES = '', C_DIVISIONS = ''");
    page = import("name,category,division\nFree,Anything,Anywhere\n");
    EXPECT_THAT(page, HasSubstr("1 <tl>team imported</tl>")) << page;
}

TEST_F(CsvImport, AGoodFileImportsEveryTeamWithItsAnglers) {
    std::string file = NewCompetition("Local");
    // With two anglers allowed per team, the team list shows each team's anglers in brackets.
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1, C_TEAM_MAX = 2");
    Run(file, testkit::InsertTeam({.Id = 1, .Name = "Existing"}));
    dir.Write("tmp/upload.csv", "name,tag,angler1,angler2\nAlpha,1,Ann,Bob\nBeta,2,Cy,\n");
    TPageRequest request = Post({"compfile=" + file});
    request.UploadedFile = dir.File("tmp/upload.csv");
    std::string page = Call("importteamscsv", request);
    EXPECT_THAT(page, HasSubstr("2 <tl>teams imported</tl>")) << page;
    std::string teams = GetCompInfo(file).TeamList;
    EXPECT_THAT(teams, HasSubstr("Alpha (Ann - Bob)")) << teams;
    EXPECT_THAT(teams, HasSubstr("Beta (Cy)"));
    // Every team, the existing one included, has a tour team link equal to its own id.
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM TEAM WHERE T_ID <> T_TOUR_TEAM_LINK"), "0");
}

} // namespace
} // namespace ws

namespace ws {
namespace {

TEST_F(OfflineCompetition, NewRulesRescoreEveryWeighInOfALocalCompetitionOnly) {
    std::string file = NewCompetition("Local");
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1");
    Run(file, testkit::InsertSpecies(1, 1, "BASS"));
    Run(file, testkit::InsertTeam({.Id = 1, .Name = "T"}));
    // Three fish weighing 2.5 in all. With the expression numfish * 10, the weigh-in should score
    // 3 × 10 = 30.
    Run(file, testkit::InsertWeighIn({.Team = 1, .Fish = 3, .Weight = 2.5, .When = "NOW"}));
    auto fields = NewCompetitionFields();
    for (auto& f : fields)
        if (f.starts_with("expression=")) f = "expression=numfish * 10";
    // The lambda appends compfile to fields itself, so the later UpdateRules call posts the same
    // list with the file already included.
    std::string page = Call("updaterules", Post([&] {
                                fields.push_back("compfile=" + file);
                                return fields;
                            }()));
    EXPECT_THAT(page, Not(HasSubstr("Error"))) << page;
    EXPECT_EQ(Value(file, "SELECT W_POINTS FROM WEIGHIN"), "30");
    // The team total is recomputed from the rescored weigh-in.
    EXPECT_EQ(Value(file, "SELECT T_TOTALPOINTS FROM TEAM"), "30");
    TCompRec r = GetCompInfo(file);
    // The other form values are saved along with the rules, here teammax=2 from the form.
    EXPECT_EQ(r.TeamMax, "2");
    EXPECT_EQ(r.Expression, "numfish * 10");
    // The edit page shows the expression as it was typed, not in its normalised form.
    EXPECT_THAT(RulesEditPage(file), HasSubstr("value=\"numfish * 10\""));

    // With a tournament link other than -1, the competition belongs to the online service and rule
    // changes are refused.
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = 4711");
    TResult saved = UpdateRules(file, Post(fields));
    EXPECT_FALSE(saved);
    EXPECT_THAT(saved.Message, HasSubstr("online service"));
}

} // namespace
} // namespace ws

namespace ws {
namespace {

using NewCompetitionFormHelp = testkit::StationTest;

// Every "?" of the form opens a topic the station has, and the required fields say so.
TEST_F(NewCompetitionFormHelp, RequiredFieldsAreMarkedAndEveryHelpMarkHasATopic) {
    std::string form = NewCompetitionForm();
    // Each required label is followed directly by the required marker span.
    for (const char* label : {"Name", "Province", "Venue"})
        EXPECT_NE(form.find(std::string("<tl>") + label + "</tl>&nbsp;<span class=\"required\""),
                  std::string::npos)
            << label;
    EXPECT_NE(form.find("<tl>Required field</tl>"), std::string::npos);
    std::vector<std::string> marks;
    const std::string opening = "<span class=\"help\" id=\"";
    // Searching again from at + 1 moves past the current mark, so each help span is collected once
    // and in form order.
    for (auto at = form.find(opening); at != std::string::npos; at = form.find(opening, at + 1)) {
        auto start = at + opening.size();
        // The id runs up to its closing quote.
        marks.push_back(form.substr(start, form.find('"', start) - start));
    }
    EXPECT_EQ(marks,
              (std::vector<std::string>{"dayshelp", "tagshelp", "baglimithelp", "formulahelp"}));
    for (const auto& topic : marks)
        EXPECT_NE(DefaultHelpText(topic), "") << topic;
    EXPECT_NE(form.find("id=\"helpdialog\""), std::string::npos) << "the dialog the marks open";
}

// The help page promises only what the screens do: other devices reload results every minute.
TEST_F(NewCompetitionFormHelp, TheRefreshTimesMatchTheScreens) {
    std::string page = HelpPage("");
    EXPECT_EQ(page.find("Results every 15 seconds"), std::string::npos);
    EXPECT_NE(page.find("Results pages on other devices reload every minute"), std::string::npos);
}

} // namespace
} // namespace ws
