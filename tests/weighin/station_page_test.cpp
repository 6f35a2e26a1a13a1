/*
 * Tests the weigh station's HTML form, its team and species pickers and the JSON and summary texts
 * it sends back, mostly by searching the generated text for exact fragments. Page tests build a
 * competition record with Record and pass a station view that can switch on imperial units, an
 * active scale or printing. Summary tests use the WeighInTest fixture's competition file and
 * compare daily and competition totals against the rules' bag size. Most expectations are literal
 * substrings, so a change to spacing or attribute order in the generators breaks them.
 */
#include "weighin/selectors.h"
#include "weighin/team_summary.h"
#include "weighin/weigh_station_page.h"
#include "weighin_fixture.h"

#include "support/number_text.h"

#include <regex>

namespace ws {
namespace {

using testkit::Has;
using testkit::WeighInTest;

// Builds a competition record from rule text alone. By default it has one team, tagged T1 in the
// fifth column, and two species. Rows are comma-separated and end in CRLF.
TCompRec Record(const std::string& rules, const std::string& teams = "1,Bream,,,T1,\r\n",
                const std::string& species = "BASS,1,1,\r\nCARP,1,2,\r\n") {
    TCompRec record;
    record.GPRules = rules;
    record.TeamList = teams;
    record.SpeciesList = species;
    return record;
}

TEST(WeighStationPage, OnlyValuesTheRulesScoreAreAskedFor) {
    // Dead fish are worth 0, so their count is posted only as a hidden zero and left out of the
    // script's JSON. Short fish are worth -1.5, so they get a visible, required number field
    // labelled with their points. There is no scale here, so no EventSource appears.
    std::string page = WeighStationPage(Record("deadfish=0\r\nshortfish=-1.5\r\n"), {});
    EXPECT_THAT(page,
                HasSubstr("<tr><td><tl>Short</tl> (-1.5)</td><td><input value=\"0\" min=\"0\" "
                          "id=\"scaleshort\" name=\"scaleshort\" type=\"number\" required>"));
    EXPECT_THAT(page, HasSubstr("<input value=\"0\" name=\"scaledead\" type=\"hidden\">"));
    EXPECT_THAT(page, HasSubstr("\"Shortfish\" : $(\"#scaleshort\").val()"));
    EXPECT_THAT(page, Not(HasSubstr("\"Deadfish\"")));
    EXPECT_THAT(page, HasSubstr("<input type=\"submit\" value=\"<tl>Submit</tl>\">"));
    EXPECT_THAT(page, Not(HasSubstr("EventSource")));
}

// The form refuses what the station would refuse when storing, and lets through what it takes:
// the weight field's pattern read as the browser reads it, against the station's own rule.
TEST(WeighStationPage, TheWeightPatternAgreesWithTheStationsNumberRule) {
    // The weight field's pattern attribute is captured from the page and then tried both ways
    // against ParseEnteredNumber.
    std::string page = WeighStationPage(Record("fishweight=1\r\n"), {});
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(page, found, std::regex("id=\"scaleweight\"[^>]*pattern=\"([^\"]+)\"")))
        << page;
    // The browser matches a pattern against the whole value, so the capture is anchored with
    // ^(?:...)$ before std::regex_match is used.
    std::regex pattern("^(?:" + found[1].str() + ")$");
    // The texts mix comma and dot decimals, thousands groups, misplaced separators, signs, units
    // and spaces. Each must be accepted by both or refused by both.
    for (const char* text :
         {"4,35",    "4.35", "12",    "0,5",    ",5",       "1,234.500", "1,234,567.0",
          "4,",      "-2,5", "4,3,5", "1,23.5", "1,2345.6", ",123.4",    "1.2.3",
          "1.234,5", "4kg",  "1e3",   ",",      ".",        "--1",       "4 35"})
        EXPECT_EQ(std::regex_match(text, pattern), ParseEnteredNumber(text).has_value()) << text;
}

TEST(WeighStationPage, WeightAndLengthInBothUnitsAndReadonlyWithAScale) {
    // Each label carries its rule value in parentheses: weight 2, length 0.5 and penalty -3.
    TCompRec record = Record("fishweight=2\r\nfishlength=0.5\r\ntourpenalty=-3\r\n");
    std::string metric = WeighStationPage(record, {});
    // The two spaces after input are where "readonly" goes when a scale is active. Here there is
    // no scale, so the field is typed.
    EXPECT_THAT(metric, HasSubstr("<tl>Metric Weight</tl> (2)</td><td><input  value=\"\""));
    EXPECT_THAT(metric, HasSubstr("<tl>Metric Length</tl> (0.5)"));
    EXPECT_THAT(metric, HasSubstr("<tl>Tournament Penalty</tl> (-3)"));

    // Imperial with an active scale gives read-only pounds, ounces (max 15) and feet fields. The
    // page subscribes to getweightonscale events, and the JSON joins pounds with 'lb '.
    TStationView imperialScale;
    imperialScale.Imperial = imperialScale.ScaleActive = true;
    std::string imperial = WeighStationPage(record, imperialScale);
    EXPECT_THAT(imperial, HasSubstr("<input readonly value=\"\" min=\"0\" id=\"scalepounds\""));
    EXPECT_THAT(imperial,
                HasSubstr("<input readonly value=\"\" min=\"0\" max=\"15\" id=\"scaleounces\""));
    EXPECT_THAT(imperial, HasSubstr("id=\"scalefeet\""));
    EXPECT_THAT(imperial, HasSubstr("\"Fishweight\" : $(\"#scalepounds\").val() + 'lb '"));
    EXPECT_THAT(imperial, HasSubstr("var source = new EventSource(\"getweightonscale\");"));
    // No named metric weight field is written in imperial mode.
    EXPECT_THAT(imperial, Not(HasSubstr("id=\"scaleweight\" name")));
}

// With a scale the metric weight field is filled only from the state event, starting with the
// state the page was made in; the reading itself goes beside it.
TEST(WeighStationPage, AScaleWeightIsTakenFromTheStateNotTheReading) {
    TStationView scale;
    scale.ScaleActive = true;
    // The state the station holds when the page is made is handed to followscalestate on load. The
    // field therefore starts from that state, not from an empty value.
    scale.ScaleState = "held 2.345";
    std::string page = WeighStationPage(Record("fishweight=1\r\n"), scale);
    EXPECT_THAT(page, HasSubstr("$(function () { followscalestate(\"held 2.345\"); });"));
    // Live readings only change the scalelive text. They never write the weight input.
    EXPECT_THAT(page, HasSubstr("$(\"#scalelive\").text(event.data);"));
    EXPECT_THAT(page, Not(HasSubstr("$(\"#scaleweight\").val(event.data)")));
    EXPECT_THAT(page, HasSubstr("<input readonly value=\"\" id=\"scaleweight\""));
    EXPECT_THAT(page, HasSubstr("id=\"scalehold\""));
    EXPECT_THAT(page, HasSubstr("data-stable=\"<tl>stable</tl>\""));

    // With no scale, the weight is typed, so neither the hold control nor the state follower is
    // written.
    std::string typed = WeighStationPage(Record("fishweight=1\r\n"), {});
    EXPECT_THAT(typed, Not(HasSubstr("scalehold"))) << "a typed weight needs no hold";
    EXPECT_THAT(typed, Not(HasSubstr("followscalestate")));
    // Imperial mode drops the state follower even with the scale active.
    scale.Imperial = true;
    EXPECT_THAT(WeighStationPage(Record("fishweight=1\r\n"), scale),
                Not(HasSubstr("followscalestate")))
        << "pounds and ounces are typed";
}

TEST(WeighStationPage, NoTeamsNoSubmitAndOneSpeciesIsAHiddenField) {
    // An empty team list removes the submit button. A single species, whose third column is 7,
    // becomes a hidden field with value 7, and the Species key is left out of the JSON.
    std::string page = WeighStationPage(Record("", "", "BASS,1,7,\r\n"), {});
    EXPECT_THAT(page, Not(HasSubstr("type=\"submit\"")));
    EXPECT_THAT(page, HasSubstr("<input type=\"hidden\" name=\"scalespecies\" id=\"scalespecies\" "
                                "value=\"7\">"));
    EXPECT_THAT(page, Not(HasSubstr("\"Species\"")));
}

TEST(WeighStationPage, LastWeighInButtons) {
    // Without a LastWeighInID there is no discard button.
    TCompRec record = Record("");
    EXPECT_THAT(WeighStationPage(record, {}), Not(HasSubstr("scalediscard")));
    record.LastWeighInID = "57";
    std::string noPrinter = WeighStationPage(record, {});
    // The discard link sends the last weigh-in id followed by |0. Reprint appears only when
    // printing is on.
    EXPECT_THAT(noPrinter, HasSubstr("location.href='scalediscard?57|0';"));
    EXPECT_THAT(noPrinter, Not(HasSubstr("doreprint")));
    TStationView printing;
    printing.PrintingOn = true;
    EXPECT_THAT(WeighStationPage(record, printing),
                HasSubstr("<button class=\"doreprint\" value=\"57\"><tl>Reprint</tl></button>"));
}

TEST(Selectors, TeamsSortedTaggedAndTheRememberedOneSelected) {
    // Team 2 has no name and is dropped. The others are sorted by name, and Alpha shows its
    // fifth-column tag in parentheses while zebra has none.
    std::string teams = "3,zebra,,,,\r\n1,Alpha,A,,T9,\r\n2,,,,,\r\n";
    std::string plain = TeamSelect(teams, false, {});
    EXPECT_EQ(plain, "<select title=\"<tl>Please Select a Team</tl>\" name=\"scaleteam\" "
                     "id=\"scaleteam\" required autofocus><option value=\"\" disabled "
                     "selected><tl>Select Team</tl></option><option value=\"1\">Alpha(T9)</option>"
                     "<option value=\"3\">zebra</option></select>");
    // With true as the second argument the select gets tabindex -1. The remembered team "zebra" is
    // selected, so the placeholder is no longer selected.
    std::string remembered = TeamSelect(teams, true, {true, "zebra", ""});
    EXPECT_THAT(remembered, HasSubstr("<select tabindex=\"-1\""));
    EXPECT_THAT(remembered, HasSubstr("<option selected value=\"3\">zebra</option>"));
    EXPECT_THAT(remembered, HasSubstr("<option value=\"\" disabled><tl>Select Team</tl>"));
    // Remembering on but nothing remembered yet (or a team since renamed): no team is chosen.
    for (const std::string& last : {std::string(), std::string("Gone")}) {
        std::string none = TeamSelect(teams, false, {true, last, ""});
        EXPECT_THAT(none, HasSubstr("<option value=\"\" disabled selected><tl>Select Team</tl>"));
        EXPECT_THAT(none, Not(HasSubstr("<option selected"))) << last;
    }
    // An empty team list yields empty text rather than an empty select.
    EXPECT_EQ(TeamSelect("", false, {}), "");

    // The option value is the third column. NoPoints has an empty second column and is left out.
    // The remembered species "carp" is selected, and with more than one species a drop-down is
    // used.
    TSpeciesSelect species =
        SpeciesSelect("carp,1,2,\r\nBass,2,1,\r\nNoPoints,,3,\r\n", {true, "", "carp"});
    EXPECT_TRUE(species.DropDown);
    EXPECT_THAT(species.Html, HasSubstr("<option value=\"1\">Bass</option><option selected "
                                        "value=\"2\">carp</option></select>"));
}

TEST(TeamSummaryTexts, JsonEscapingAndTagLookUp) {
    // Backslash and quote are escaped. <br/> becomes one space, CR and LF each become a space, and
    // DEL and the lone 0xC3 byte each become a space, so "d\r\ne" turns into "d  e".
    EXPECT_EQ(JsonEscape("a\\b\"c<br/>d\r\ne\x7f\xc3"), "a\\\\b\\\"c d  e  ");
    std::string teams = "1,Bream,,,T1,\r\n2,Say \"Hi\",,,t2,\r\n";
    // Tags match exactly and case-sensitively, so "t1" finds nothing. The name is JSON-escaped,
    // and a miss gives teamid -1 with an empty name.
    EXPECT_EQ(TeamByTag(teams, "T1"), "{ \"teamid\":\"1\" , \"teamname\":\"Bream\" }");
    EXPECT_EQ(TeamByTag(teams, "t2"), "{ \"teamid\":\"2\" , \"teamname\":\"Say \\\"Hi\\\"\" }");
    for (const char* missing : {"t1", "T3", "", "  "})
        EXPECT_EQ(TeamByTag(teams, missing), "{ \"teamid\":\"-1\" , \"teamname\":\"\" }")
            << missing;
}

TEST(TeamSummaryTexts, ScaleInfoIsATableOfTheSentValues) {
    // ChangedID and TeamID are left out of the table. Values are URL-decoded, with + read as a
    // space and %XX as a byte, and Weight is wrapped in a scaleweight span.
    EXPECT_EQ(ScaleInfoTable({"ChangedID=scalefish", "Team=Big%20Fish+Co", "Crew=%3D1%2B2+Crew",
                              "TeamID=4", "Fish=2", "Weight=3.25"}),
              "<table><tr><td><tl>Team</tl></td><td>Big Fish Co</td></tr><tr><td><tl>Crew</tl></td>"
              "<td>=1+2 Crew</td></tr><tr><td><tl>Fish</tl>"
              "</td><td>2</td></tr><tr><td><tl>Weight</tl></td><td><span class=\"scaleweight\">"
              "3.25</span></td></tr></table>");
}

TEST_F(WeighInTest, TeamSummaryHasBothTotalsAndFlashesTheBagLimit) {
    // The bag size is 5. Team 1 has 4 fish on the summary's day, 3 on the day before, and 9
    // discarded. That gives a daily total of 4 and a competition total of 7, because the discard
    // counts in neither.
    comp.SetRules("bagsize=5\r\n");
    comp.AddWeighIn({.Team = 1, .Fish = 4, .Weight = 1, .When = "2026-06-01 09:00:00"});
    comp.AddWeighIn({.Team = 1, .Fish = 3, .Weight = 1, .When = "2026-05-31 09:00:00"});
    comp.AddWeighIn(
        {.Team = 1, .Fish = 9, .Weight = 1, .When = "2026-06-01 09:30:00", .Discard = 1});
    TCompRec record = comp.Record();
    auto summary = [&](const std::string& fish) {
        return TeamSummary(comp.File(), {"TeamID=1", "Fish=" + fish}, record, "2026-06-01");
    };
    // Entering 1 fish gives 4 + 1 = 5, which equals the limit, so nothing flashes.
    TTeamSummary withinBag = summary("1");
    EXPECT_THAT(withinBag.Html, Not(HasSubstr("Bag Limit!")));
    EXPECT_THAT(withinBag.DailyTotal, HasSubstr("<legend><tl>Daily Total</tl></legend>"));
    EXPECT_THAT(withinBag.DailyTotal, HasSubstr("<right>4</right>")) << withinBag.DailyTotal;
    EXPECT_THAT(withinBag.CompetitionTotal, HasSubstr("<right>Bream Team</right>"));
    EXPECT_THAT(withinBag.CompetitionTotal, HasSubstr("<right>7</right>"))
        << withinBag.CompetitionTotal;
    EXPECT_THAT(withinBag.Html, HasSubstr("<tl>Team ID</tl> 1"));

    // Entering 2 fish gives 4 + 2 = 6, which exceeds 5, so the label and the day's count both
    // flash.
    TTeamSummary overBag = summary("2");
    EXPECT_THAT(overBag.DailyTotal,
                HasSubstr("<span  class=\"flash\"><tl> Bag Limit!</tl></span>"));
    EXPECT_THAT(overBag.DailyTotal, HasSubstr("<span class=\"flash\">4</span>"));

    // An empty, negative or non-numeric TeamID gives no summary at all.
    for (const char* none : {"TeamID=", "TeamID=-1", "TeamID=1;x"})
        EXPECT_EQ(TeamSummary(comp.File(), {none}, record, "2026-06-01").Html, "") << none;
    // An unknown team still gets a competition table, but it is empty.
    TTeamSummary unknown = TeamSummary(comp.File(), {"TeamID=99"}, record, "2026-06-01");
    EXPECT_THAT(unknown.CompetitionTotal, HasSubstr("<table class=\"teamtotal\"></table>"));
}

TEST_F(WeighInTest, TheBagLimitIsTheRulesOwnWholeBagSize) {
    comp.AddWeighIn({.Team = 1, .Fish = 4, .Weight = 1, .When = "2026-06-01 09:00:00"});
    // The bag size key is read case-insensitively with spaces trimmed. The flash comes only when
    // the day's 4 plus the fish entered exceeds a positive whole limit; for example, bag size 6
    // with 3 entered gives 7.
    struct TCase {
        const char* Rules;
        const char* Fish; // being entered, on top of the 4 of the day
        bool Flash;
    } cases[] = {
        {"bagsize=5\n", "1", false},    {"bagsize=5\n", "2", true}, {"BagSize= 6 \r\n", "2", false},
        {"BagSize= 6 \r\n", "3", true}, {"", "2", false}, // no rules: no limit named
        {"deadfish=1\n", "1", false},                     // rules without a bag size
        {"bagsize=0\n", "1", false},                      // 0 is no limit
        {"bagsize=5.5\n", "2", false},                    // not a whole number: no limit
        {"bagsize=five\n", "1", false},
    };
    for (const auto& c : cases) {
        // The rules are replaced on the same file for each case, and the record is re-read so the
        // new bag size is used.
        comp.SetRules(c.Rules);
        TTeamSummary summary = TeamSummary(comp.File(), {"TeamID=1", std::string("Fish=") + c.Fish},
                                           comp.Record(), "2026-06-01");
        EXPECT_EQ(Has(summary.DailyTotal, "Bag Limit!"), c.Flash)
            << "rules \"" << c.Rules << "\" fish " << c.Fish;
    }
}

} // namespace
} // namespace ws
