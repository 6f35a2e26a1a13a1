/*
 * Checks that LinkTeamNames wraps each name in the TEAM column of a "teamresulttable" table in a
 * "teamlink" anchor to that team's page, taken from a name-to-page map, and leaves the rest of the
 * HTML as it was. Each case pairs input built from the helpers below with the exact expected
 * output, so any change to whitespace or attributes outside the linked cells makes the comparison
 * fail.
 */
#include "online/site_team_links.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// A results table as the reports write it: header cells, then rows of cells on lines of their
// own, a division's subtotal spanning columns.
std::string Table(const std::string& rows, const std::string& teamHeader = "TEAM") {
    // Header cells are th elements with the label inside tl, and every line ends in CRLF;
    // teamHeader lets a case rename the team column so that it no longer matches TEAM.
    return "<table class=\"teamresulttable\" id=\"t1\">\r\n<tr>\r\n<th><tl>POS</tl></th>\r\n"
           "<th><tl>" +
           teamHeader + "</tl></th>\r\n<th><tl>POINTS</tl></th>\r\n</tr>\r\n" + rows +
           "</table>\r\n";
}

// One row of three cells: position, team, points. teamCell is the opening tag of the team cell, so
// a case can pass a colspan cell in place of the plain left-aligned one.
std::string Row(const std::string& team, const std::string& teamCell = "<td class=\"tdleft\">") {
    return "<tr>\r\n<td>1 </td>\r\n" + teamCell + team +
           "</td>\r\n<td class=\"tdright\">3</td>\r\n</tr>\r\n";
}

// The exact anchor form LinkTeamNames is expected to produce, with the page as href and the cell's
// text kept as it was.
std::string Linked(const std::string& key, const std::string& text) {
    return "<a class=\"teamlink\" href=\"" + key + "\">" + text + "</a>";
}

TEST(SiteTeamLinks, TeamCellsOfResultsTablesLeadToTheTeamsPages) {
    // Keys are plain text, so "A&B Crew" has to match the escaped cell text "A&amp;B Crew".
    // "POINTS" is a key too, yet every case expects header cells to stay unlinked.
    const std::map<std::string, std::string> pages{{"Red Reel", "team-1.html"},
                                                   {"Red Reel (Ann,Bob)", "team-1.html"},
                                                   {"A&B Crew", "team-2.html"},
                                                   {"POINTS", "team-9.html"}};
    struct TCase {
        const char* Name;
        std::string Html;
        std::string Expected;
    };
    // A team cell spanning two columns, as a subtotal row has; it stays unlinked even though its
    // text is a known name.
    const std::string subtotal = "<td class=\"tdleft\" colspan=\"2\">";
    // In the cut case, the header ends at character 127 and the row's team cell starts at 146. So
    // cutting at 150 ends the text inside that cell's opening tag, before the name, and the result
    // must equal the cut input.
    const TCase cases[] = {
        {"name and name with anglers", Table(Row("Red Reel") + Row("Red Reel (Ann,Bob)")),
         Table(Row(Linked("team-1.html", "Red Reel")) +
               Row(Linked("team-1.html", "Red Reel (Ann,Bob)")))},
        {"escaped name", Table(Row("A&amp;B Crew")),
         Table(Row(Linked("team-2.html", "A&amp;B Crew")))},
        {"unknown name and a subtotal stay", Table(Row("Nobody") + Row("Red Reel", subtotal)),
         Table(Row("Nobody") + Row("Red Reel", subtotal))},
        {"a cell linked already stays", Table(Row("<a href=\"x\">Red Reel</a>")),
         Table(Row("<a href=\"x\">Red Reel</a>"))},
        {"only the TEAM column", Table(Row("Red Reel"), "ANGLER"),
         Table(Row("Red Reel"), "ANGLER")},
        {"every table of the page, text between stays",
         Table(Row("Red Reel")) + "<p>Red Reel</p>" + Table(Row("A&amp;B Crew")),
         Table(Row(Linked("team-1.html", "Red Reel"))) + "<p>Red Reel</p>" +
             Table(Row(Linked("team-2.html", "A&amp;B Crew")))},
        {"other tables stay",
         "<table class=\"prettytable\"><tr><th>TEAM</th></tr><tr><td>Red Reel</td></tr></table>",
         "<table class=\"prettytable\"><tr><th>TEAM</th></tr><tr><td>Red Reel</td></tr></table>"},
        {"a cut table stays", Table(Row("Red Reel")).substr(0, 150),
         Table(Row("Red Reel")).substr(0, 150)},
    };
    // The case name goes into the failure message, so a failing case can be told from the others.
    for (const TCase& c : cases)
        EXPECT_EQ(LinkTeamNames(c.Html, pages), c.Expected) << c.Name;
}

} // namespace
} // namespace ws
