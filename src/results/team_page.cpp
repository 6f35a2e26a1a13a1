/*
 * Builds the HTML body of one team's page from the competition database, and resolves which team a
 * request names. TeamPageBody opens one connection and passes it through the sections in order:
 * facts, places, day totals and weigh-ins. Each section opens and closes its own query on that
 * connection, so the sections must run one after another. Places rank the team with counting
 * subqueries under the record's rules; the other sections list rows through a shared table writer.
 * Name lookup goes through TeamReportNames, so a name matches the way the reports write it.
 */
#include "results/team_page.h"

#include "competition/catch_photos.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "results/report_table.h"
#include "scoring/tour_rules.h"
#include "support/number_text.h"
#include "support/page_request.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <functional>

namespace ws {
namespace {

// Correlated subquery on alias t: the team's angler names joined by list() into one
// comma-separated text, null when the team has none. Any statement that uses it must call its team
// table t.
const char* const AnglersOfTeam = "(select list(d.A_NAME) from ANGLERS d where "
                                  "d.A_TEAM_LINK = t.T_TOUR_TEAM_LINK)";

std::string Heading(const std::string& title) {
    return "<div class=\"topheader\"><tl>" + title + "</tl></div>";
}

std::string Cell(const std::string& html, const char* cellClass = "tdleft") {
    return std::string("<td class=\"") + cellClass + "\">" + html + "</td>";
}

std::string HeaderRow(const std::vector<const char*>& names) {
    std::string html = "<tr>";
    for (const char* name : names)
        html += std::string("<th><tl>") + name + "</tl></th>";
    return html + "</tr>";
}

// Name, anglers, tag, category and division; empty when the team is gone.
std::string FactsSection(TfbConnection& db, long long teamId) {
    // A failed query and a team id with no row both give the empty text, which TeamPageBody reads
    // as no such team.
    if (!db.OpenQuery("SELECT t.T_NAME, " + std::string(AnglersOfTeam) +
                      ", t.T_TAG, t.T_CATEGORY, t.T_DIVISION FROM TEAM t WHERE t.T_ID = " +
                      std::to_string(teamId)) ||
        db.Eof()) {
        db.CloseQuery();
        return {};
    }
    // Commas are spaced in every column, so the angler list "Ann,Bob" shows as "Ann, Bob"; a comma
    // in a tag or category gets a space too.
    auto row = [&db](const char* label, int column) {
        return std::string("<tr><th><tl>") + label + "</tl></th>" +
               Cell(EscapeHTML(ReplaceText(db.AsString(column), ",", ", "))) + "</tr>";
    };
    std::string html = "<div class=\"topheader teamname\" id=\"teamname\">" +
                       EscapeHTML(db.AsString(0)) + "</div><table class=\"docdetails teamfacts\">" +
                       row("Anglers", 1) + row("Tag", 2) + row("Category", 3) + row("Division", 4) +
                       "</table>";
    db.CloseQuery();
    return html;
}

// How the reports rank: by results (best first in the rules' direction) when the rules set a
// maximum, else by points, most first.
struct TRanking {
    std::string Value;
    std::string Better; // ">" or "<"
};

// With a maximum set, gptype 0 ranks higher T_GPPOINTS first and any other gptype ranks lower
// first. Without a maximum, higher T_TOTALPOINTS ranks first.
TRanking RankingOf(const TTourRules& rules) {
    if (rules.max > 0) return {"T_GPPOINTS", rules.gptype == 0 ? ">" : "<"};
    return {"T_TOTALPOINTS", ">"};
}

// One place: the teams of the report (set, written for alias x) that rank better, plus one,
// and how many the report lists; "-" when the team is not listed.
std::string PlaceRow(TfbConnection& db, const std::string& label, const std::string& set,
                     const TRanking& ranking, long long teamId) {
    // set is a condition written with alias x. It is copied once for the counting alias b and once
    // for the team's own row t.
    auto of = [&set](char alias) { return ReplaceText(set, "x.", std::string(1, alias) + "."); };
    // The place is the number of listed teams strictly better, plus one, so tied teams share a
    // place. With points 50, 50 and 30 under ">", both 50s are 1st and the 30 is 3rd. The third
    // column tells whether the team itself meets the set's condition.
    std::string statement = "SELECT (SELECT COUNT(*) FROM TEAM b WHERE " + of('b') + " AND b." +
                            ranking.Value + " " + ranking.Better + " t." + ranking.Value +
                            ") + 1, (SELECT COUNT(*) FROM TEAM b WHERE " + of('b') + "), iif(" +
                            of('t') +
                            ", 1, 0) FROM TEAM t WHERE t.T_ID = " + std::to_string(teamId);
    std::string place = "-", count = "-";
    // The team must be in the set itself; otherwise place and count stay "-" even when the query
    // ran.
    if (db.OpenQuery(statement) && !db.Eof() && db.AsInteger(2) == 1) {
        place = db.AsString(0);
        count = db.AsString(1);
    }
    db.CloseQuery();
    return "<tr>" + Cell(label) + Cell(place, "tdright teamplace") + Cell(count, "tdright") +
           "</tr>";
}

// Overall lists teams with points or a tag. Category and division list teams with nonzero points
// in the team's own category or division; "is not distinct from" lets a null match a null.
std::string PlacesSection(TfbConnection& db, const TCompRec& record, long long teamId) {
    TRanking ranking = RankingOf(TTourRules(record.GPRules));
    TTourRules rules(record.GPRules);
    // The division place uses the same column as the other two places, but always takes its
    // direction from gptype, whether or not the rules set a maximum.
    TRanking division{ranking.Value, rules.gptype == 0 ? ">" : "<"};
    return Heading("Places") + "<table class=\"prettytable teamplaces\">" +
           HeaderRow({"Report", "Place", "of"}) +
           PlaceRow(db, "<tl>Overall</tl>", "(x.T_TOTALPOINTS > 0 or x.T_TAG <> '')", ranking,
                    teamId) +
           PlaceRow(db, "<tl>Category</tl>",
                    "(x.T_TOTALPOINTS <> 0 and x.T_CATEGORY is not distinct from "
                    "(SELECT c.T_CATEGORY FROM TEAM c WHERE c.T_ID = " +
                        std::to_string(teamId) + "))",
                    ranking, teamId) +
           PlaceRow(db, "<tl>Division</tl>",
                    "(x.T_GPPOINTS <> 0 and x.T_DIVISION is not distinct from "
                    "(SELECT c.T_DIVISION FROM TEAM c WHERE c.T_ID = " +
                        std::to_string(teamId) + "))",
                    division, teamId) +
           "</table>";
}

// Each row of statement as table cells, numbers as the reports write them; mark(db), when
// given, names a class for the row and gives the cells that end it.
using TRowMark = std::function<std::pair<std::string, std::string>(TfbConnection&)>;
// Only the first shownColumns columns become cells, each right-aligned when its field type is
// numeric. Later columns of the statement stay readable to mark. A failed query gives no rows
// rather than an error.
std::string RowsOf(TfbConnection& db, const std::string& statement, int shownColumns,
                   const TRowMark& mark) {
    std::string html;
    if (!db.OpenQuery(statement)) {
        db.CloseQuery();
        return html;
    }
    for (; !db.Eof(); db.Next()) {
        // Without mark the row has no class and no trailing cells.
        auto [rowClass, note] = mark ? mark(db) : std::pair<std::string, std::string>();
        html += rowClass.empty() ? "<tr>" : "<tr class=\"" + rowClass + "\">";
        for (int c = 0; c < shownColumns; ++c) {
            bool number = IsNumericField(db.Fields()[c].DataType);
            html += Cell(EscapeHTML(ReportCellText(db, c)), number ? "tdright" : "tdleft");
        }
        html += note;
        html += "</tr>";
    }
    db.CloseQuery();
    return html;
}

// One row per calendar day of W_WHEN. Discarded weigh-ins are left out, so the totals match what
// scores.
std::string DaysSection(TfbConnection& db, long long teamId) {
    return Heading("Day Totals") + "<table class=\"prettytable teamdays\">" +
           HeaderRow({"Day", "Fish", "Weight", "Points"}) +
           RowsOf(db,
                  "SELECT CAST(W_WHEN AS DATE), SUM(W_FISH), SUM(W_WEIGHT), SUM(W_POINTS) FROM "
                  "WEIGHIN WHERE W_TEAM_LINK = " +
                      std::to_string(teamId) + " AND W_DISCARD = 0 GROUP BY 1 ORDER BY 1",
                  4, nullptr) +
           "</table>";
}

// A discarded weigh-in counts nowhere; it stays listed, marked, so nothing seems lost, and its
// photo is hidden with it. The photo column is there only when the competition keeps photos.
std::string WeighInsSection(TfbConnection& db, const std::string& file, long long teamId) {
    // Whether the competition has any photo at all decides the column for every row, so each row
    // has the same number of cells.
    const bool photos = CountCatchPhotos(file) > 0;
    // Reads two columns past the five shown as cells: column 5 is W_DISCARD, nonzero when
    // discarded, and column 6 is W_ID, the key of the catch photo.
    auto mark = [&file, photos](TfbConnection& row) {
        const bool discarded = row.AsInteger(5) != 0;
        std::string cells = Cell(discarded ? "<tl>Discarded</tl>" : "", "rowmark");
        if (photos)
            cells += Cell(discarded ? "" : CatchPhotoHtml(file, row.AsString(6), TPhotoSize::Thumb),
                          "teamphoto");
        return std::pair<std::string, std::string>(discarded ? "discarded" : "", cells);
    };
    // The empty heading sits over the rowmark cell that mark adds after the five data cells.
    std::vector<const char*> header{"Time", "Species", "Fish", "Weight", "Points", ""};
    if (photos) header.push_back("Photo");
    // Sorting by W_ID after W_WHEN keeps weigh-ins with the same time in a fixed order.
    return Heading("Weigh-ins") + "<table class=\"prettytable teamweighins\">" + HeaderRow(header) +
           RowsOf(db,
                  "SELECT a.W_WHEN, c.S_NAME, a.W_FISH, a.W_WEIGHT, a.W_POINTS, a.W_DISCARD, "
                  "a.W_ID FROM WEIGHIN a LEFT JOIN SPECIES c ON c.S_ID = a.W_SPECIES_LINK WHERE "
                  "a.W_TEAM_LINK = " +
                      std::to_string(teamId) + " ORDER BY a.W_WHEN, a.W_ID",
                  5, mark) +
           "</table>";
}

} // namespace

// With no "name=" parameter, the first parameter is read as a team id and checked against TEAM, so
// the id of a removed team gives none. With a name, the name is form-decoded, trimmed and compared
// with each team's plain name and then its name with anglers. Among duplicate names the lowest id
// wins, since the names come in id order.
std::optional<long long> TeamOfRequest(const std::string& file,
                                       const std::vector<std::string>& params) {
    if (params.empty()) return std::nullopt;
    std::string name;
    if (!FindNamedValue(params, "name", name)) {
        auto id = ParseInteger(Trim(params.front()));
        if (!id) return std::nullopt;
        TfbConnection db(DatabaseInfoFor(file));
        bool found =
            db.OpenQuery("SELECT T_ID FROM TEAM WHERE T_ID = " + std::to_string(*id)) && !db.Eof();
        db.CloseQuery();
        return found ? id : std::nullopt;
    }
    name = Trim(FormDecode(name));
    for (const TTeamReportName& team : TeamReportNames(file))
        if (team.Name == name || (!team.WithAnglers.empty() && team.WithAnglers == name))
            return team.Id;
    return std::nullopt;
}

std::vector<TTeamReportName> TeamReportNames(const std::string& file) {
    std::vector<TTeamReportName> teams;
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery("SELECT t.T_ID, t.T_NAME, " + std::string(AnglersOfTeam) +
                      " FROM TEAM t ORDER BY t.T_ID"))
        return teams;
    for (; !db.Eof(); db.Next()) {
        std::string team = Trim(db.AsString(1));
        // A null angler list leaves WithAnglers empty, so a team without anglers is found only by
        // its plain name.
        std::string anglers = db.IsNull(2) ? "" : db.AsString(2);
        teams.push_back(
            {db.AsInteger(0), team, anglers.empty() ? "" : team + " (" + anglers + ")"});
    }
    db.CloseQuery();
    return teams;
}

std::string TeamPageBody(const std::string& file, const TCompRec& record, long long teamId) {
    TfbConnection db(DatabaseInfoFor(file));
    std::string facts = FactsSection(db, teamId);
    // A missing team stops here, before the other sections run their queries.
    if (facts.empty()) return "<h3><tl>No such team</tl></h3>";
    std::vector<std::string> sections{facts, PlacesSection(db, record, teamId),
                                      DaysSection(db, teamId), WeighInsSection(db, file, teamId)};
    std::string html = "<div class=\"teampage\" id=\"teampage\">";
    for (const auto& section : sections)
        html += section;
    return html + "</div>";
}

} // namespace ws
