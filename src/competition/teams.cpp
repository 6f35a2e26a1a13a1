/*
 * Builds the team list and team edit pages of the selected competition, and saves or deletes teams
 * from them. TeamEditPage renders an update table whose posted fields PostedTeamRows turns back
 * into TTeamRow records column by column. UpdateTeams then writes each row in its own retried
 * transaction through SaveRow and refreshes the results once every row succeeds. Competitions made
 * on this station (tour link -1 or empty) get editable names, add and delete, and a free-text
 * anglers column. Online ones keep names read-only and show the anglers inside the team name,
 * which saving strips again.
 */
#include "competition/teams.h"

#include "competition/comp_info.h"
#include "competition/comp_info_html.h"
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "competition/db_steps.h"
#include "competition/limits.h"
#include "competition/refresh_after_change.h"
#include "db/sql_operations.h"
#include "html/flags.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "html/update_table.h"
#include "support/event_log.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <sstream>

namespace ws {
namespace {

// A team maximum of 1 or blank means one angler per team, so names are shown and saved without an
// anglers part.
bool SingleAngler(const TCompRec& r) {
    return Trim(r.TeamMax) == "1" || Trim(r.TeamMax).empty();
}

// Sort keys for the page's column numbers 1 to 4: the team column sorts by the stored name rather
// than the shown text, and the others by select-list position.
const char* const SortColumns[] = {"a.T_NAME", "2", "3", "4"};

std::string SortLink(int column, const std::string& direction, const std::string& label) {
    return "<a href=\"teams?sortby=" + std::to_string(column) + "&sortdir=" + direction +
           "&\"><tl>" + label + "</tl></a>";
}

// The column order must match FormatTeamColumns and PostedTeamRows: id, team link, tour link,
// name, category, division, tag, then anglers for local competitions only.
std::string TeamEditQuery(const TCompRec& r, bool local) {
    std::string team = local || SingleAngler(r) ? "a.T_NAME" : TeamWithAnglersSql('a', 'd');
    std::string anglers = local ? ", (select list(d.A_NAME, ', ') from anglers d where "
                                  "d.A_TEAM_LINK=a.T_TOUR_TEAM_LINK) as ANGLERS"
                                : "";
    return "SELECT a.T_ID, a.T_TOUR_TEAM_LINK, a.T_TOUR_LINK, " + team +
           " as TEAM , a.T_CATEGORY, a.T_DIVISION, a.T_TAG" + anglers +
           " FROM TEAM a order by a.T_NAME ;";
}

void SetColumn(TColumnFormat& c, TInputKind kind, const std::string& header,
               const std::string& extra) {
    c.InputKind = kind;
    c.Header = header;
    c.Extra = extra;
}

// A choice column with the competition's list, or text (read-only for online competitions).
void ChoiceColumn(TColumnFormat& c, const std::string& lines, const std::string& header,
                  bool local) {
    // With an empty list, an online competition's cell is read-only, while a local one gets free
    // text.
    c.Options = SortedLines(lines);
    c.KeepUnlistedValue = true;
    TInputKind kind =
        c.Options.empty() && !local ? TInputKind::ReadOnly : TInputKind::MaxLengthText;
    SetColumn(c, kind, header, " onkeydown=\"noenterkey(event)\"");
    c.Size = competition_limits::NameLength;
}

void FormatTeamColumns(TUpdateTable& table, const TCompRec& r, bool local) {
    // Below seven columns the indexes used here do not exist, so nothing is formatted.
    if (table.ColCount() < 7) return;
    auto& c = table.Columns;
    // The three link columns are hidden; their default of -1 marks a row added on the page, which
    // SaveRow treats as a new team.
    for (int i = 0; i < 3; ++i) {
        SetColumn(c[i], TInputKind::Hidden, "", "");
        c[i].DefaultValue = "-1";
    }
    SetColumn(c[3], local ? TInputKind::MaxLengthText : TInputKind::ReadOnly, "<tl>Name</tl>",
              " onkeydown=\"noenterkey(event)\"");
    c[3].Required = true;
    c[3].Size = competition_limits::NameLength;
    ChoiceColumn(c[4], r.Categories, "<tl>Category</tl>", local);
    ChoiceColumn(c[5], r.Divisions, "<tl>Division</tl>", local);
    // Enter in the last editable cell calls addrowonenter: the tag for online competitions, the
    // anglers for local ones. Elsewhere noenterkey swallows Enter so the form is not posted.
    SetColumn(c[6], TInputKind::MaxLengthText, "<tl>Tag</tl>",
              local ? " onkeydown=\"noenterkey(event)\""
                    : " onkeydown=\"addrowonenter(event,this)\"");
    c[6].Size = competition_limits::TagLength;
    if (local && table.ColCount() > 7) {
        SetColumn(c[7], TInputKind::Text, "<tl>Anglers</tl>",
                  " onkeydown=\"addrowonenter(event,this)\"");
        c[7].Size = 60;
        // No translation markers here: the cell is copied into the add-row script.
        c[7].Placeholder = "Names separated by commas";
    }
}

// Fallbacks for the page script functions the table calls, when the framework has none.
std::string TeamScript() {
    return "<script>\n"
           "if (typeof noenterkey !== 'function') { window.noenterkey = function(e) { if "
           "(e.keyCode == 13) { e.preventDefault(); return false; } }; }\n"
           "if (typeof setitemfocus !== 'function') { window.setitemfocus = function(n) { "
           "$(n).find('input[type=text]:first').focus(); }; }\n"
           // Deletes at once without reloading: a reload would post the page's form again.
           "function deletelocalteam(a) { $.get('deleteteam?teamid=' + encodeURIComponent(a) + "
           "'&compfile=' + encodeURIComponent($('#compfile').val()) + '&'); }\n"
           "</script>";
}

// For multi-angler names, cuts at the last " (" to drop the anglers part the edit page appended,
// so "Reds (Ann, Bo)" gives "Reds"; NameBeforeAnglers can then restore brackets that belong to the
// stored name.
std::string NameWithoutAnglers(const std::string& text, bool single) {
    std::string name = text;
    if (!single) {
        auto bracket = name.rfind(" (");
        if (bracket != std::string::npos) name = name.substr(0, bracket);
    }
    return Trim(name);
}

// The stored name decides where the anglers part the edit page added begins, so a team without
// anglers whose own name has brackets keeps them.
std::string NameBeforeAnglers(TfbConnection& db, const std::string& id, const std::string& posted,
                              const std::string& fallback) {
    std::string name = fallback;
    std::string text = Trim(posted);
    // With posted "Reds (Ann, Bo)" and stored "Reds", the result is "Reds"; a posted text that no
    // longer starts with the stored name counts as an edit, and the caller's stripped name is
    // kept.
    if (db.OpenQuery("SELECT T_NAME FROM TEAM WHERE T_ID = " + SQLQuote(id)) && !db.Eof()) {
        std::string stored = db.AsString(0);
        if (text == stored || text.starts_with(stored + " (")) name = stored;
    }
    db.CloseQuery();
    return name;
}

std::vector<std::string> AnglerNames(const std::string& text) {
    std::vector<std::string> names;
    std::string rest = text;
    // Splits on commas, trimming each name and dropping empty ones: "Ann,, Bo " gives Ann and Bo.
    while (!rest.empty()) {
        std::string name = Trim(GetToken(rest, ','));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool ReplaceAnglers(TfbConnection& db, const std::string& guid, const std::string& teamLink,
                    const std::string& anglers) {
    // The team's anglers are replaced as a whole: every row on its link is deleted, then one row
    // is inserted per listed name, cut to NameLength, and any failed step fails the transaction.
    if (!ExecStep(db, "DELETE FROM ANGLERS WHERE A_TEAM_LINK = " + teamLink + ";")) return false;
    for (const auto& name : AnglerNames(anglers))
        if (!ExecStep(db, "INSERT INTO ANGLERS (A_COMPGUID, A_TEAM_MEMBER_LINK, A_NAME, "
                          "A_TEAM_LINK, A_ANGLER_LINK, A_INFO) VALUES (" +
                              SQLQuote(guid) + ", -1, " +
                              SQLQuote(name.substr(0, competition_limits::NameLength)) + ", " +
                              teamLink + ", -1, '');"))
            return false;
    return true;
}

// One UPDATE OR INSERT serves both new and edited teams; the tag is trimmed, while category and
// division go in as posted.
std::string TeamUpsert(const TTeamRow& row, const std::string& id, const std::string& teamLink,
                       const std::string& guid, const std::string& tourLink,
                       const std::string& name) {
    return "UPDATE OR INSERT INTO TEAM (T_ID, T_COMPGUID, T_TOUR_LINK, T_TOUR_TEAM_LINK, T_NAME, "
           "T_TAG, T_CATEGORY, T_DIVISION) VALUES (" +
           SQLQuote(id) + "," + SQLQuote(guid) + "," + SQLQuote(tourLink) + "," +
           SQLQuote(teamLink) + "," + SQLQuote(name) + "," + SQLQuote(Trim(row.Tag)) + "," +
           SQLQuote(row.Category) + "," + SQLQuote(row.Division) + ");";
}

std::string RowError(const TResult& result, const std::string& what) {
    return "<b>Error Class</b> = " + EscapeHTML(result.KindName()) +
           "<br><b>Message</b> = " + EscapeHTML(result.Message) + "<br>" + EscapeHTML(what);
}

TResult SaveRow(const std::string& file, const std::string& guid, const TCompRec& r,
                const TTeamRow& row) {
    const bool local = IsLocalCompetition(r.TourLink);
    const bool isNew = Trim(row.Id) == "-1";
    // teamLink goes into ReplaceAnglers' statements as a bare number, so an existing row's id and
    // link are both checked before any statement runs.
    if (!isNew && (!IsWholeNumber(row.Id) || !IsWholeNumber(row.TeamLink)))
        return TResult::HtmlFailure(
            TErrorKind::Form, "<b>Error</b> = the team id is not a number: " + EscapeHTML(row.Id));
    std::string name = NameWithoutAnglers(row.Name, local || SingleAngler(r));
    if (isNew && name.empty()) return TResult::Success(); // an added row left empty
    // The whole row, angler list included, commits or rolls back together; the lambda returns
    // false at the first failed step.
    TResult result = RunInTransactionWithRetry(DatabaseInfoFor(file), [&](TfbConnection& db) {
        std::string id = Trim(row.Id), link = Trim(row.TeamLink);
        if (isNew) {
            if (!NewTeamId(db, id)) return false;
            link = id; // a team made here is its own team link, so its anglers attach to it
        }
        // Only online multi-angler teams carry their anglers in the name cell, so only then is the
        // stored name consulted.
        if (!isNew && !local && !SingleAngler(r)) name = NameBeforeAnglers(db, id, row.Name, name);
        if (!ExecStep(db, TeamUpsert(row, id, link, guid, r.TourLink, name))) return false;
        return !local || ReplaceAnglers(db, guid, link, row.Anglers);
    });
    // On failure, the kind is kept and the message is wrapped with the team's name for the page.
    if (result) return result;
    return TResult::HtmlFailure(result.Kind, RowError(result, "team " + name));
}

} // namespace

// A tour link of -1 or blank marks a competition made on this station.
bool IsLocalCompetition(const std::string& tourLink) {
    std::string link = Trim(tourLink);
    return link == "-1" || link.empty();
}

std::string TeamListPage(const TPageRequest& request) {
    auto current = CurrentCompetition();
    const TCompRec& r = current->CompInfo;
    std::string sortBy = request.HasParam("sortby") ? Trim(request.Param("sortby")) : "1";
    std::string direction = request.HasParam("sortdir") ? Trim(request.Param("sortdir")) : "asc";
    // Only a single digit from 1 to 4 is accepted; anything else, or a direction other than asc or
    // desc, falls back to the team name ascending, so only known text reaches the ORDER BY.
    int column = sortBy.size() == 1 && sortBy[0] >= '1' && sortBy[0] <= '4' ? sortBy[0] - '0' : 0;
    if (column == 0 || (direction != "asc" && direction != "desc")) {
        column = 1;
        direction = "asc";
    }
    std::string query =
        SingleAngler(r)
            ? "SELECT a.T_NAME as T_NAME, a.T_TAG,a.T_CATEGORY,'<flag size=\"16\">' || "
              "a.T_DIVISION || '</flag>' as T_DIVISION, T_ID FROM TEAM a "
            : "SELECT " + TeamWithAnglersSql('a', 'd', " - ") +
                  " as T_NAME, a.T_TAG,a.T_CATEGORY,'<flag size=\"16\">' || a.T_DIVISION || "
                  "'</flag>' as T_DIVISION, T_ID FROM TEAM a ";
    query += "order by " + std::string(SortColumns[column - 1]) + " " + direction;
    if (current->CompFile.empty()) return "";
    TSQLHTMLTable table(DatabaseInfoFor(current->CompFile), false);
    table.ShowHeader = true;
    table.TableClass = "prettytable";
    table.Execute(query);
    // Headers link to the opposite direction, so clicking the sorted column reverses it. #VALUE4#
    // in the team template is the hidden T_ID column, which links each name to its profile.
    if (table.ColCount() >= 5) {
        std::string flip = direction == "asc" ? "desc" : "asc";
        const char* labels[] = {"Team", "Tag", "Category", "Division"};
        for (int c = 0; c < 4; ++c)
            table.Columns[c].Header = SortLink(c + 1, flip, labels[c]);
        table.Columns[0].Template = "<a href=\"teamprofile?teamid=#VALUE4#&\">#VALUE#</a>";
        table.Columns[4].Visible = false;
    }
    return ReplaceFlags(table.GetHTML(), TFlagLayout::ImageThenName);
}

// For online competitions the table offers no add or delete, names are read-only, and deletes call
// the page's deleteteam; local ones use deletelocalteam and get the CSV import link.
std::string TeamEditPage(const std::string& file) {
    TCompRec r = GetCompInfo(file);
    const bool local = IsLocalCompetition(r.TourLink);
    std::string html = "<right><a title=\"<tl>Change details for this tournament</tl>\"  "
                       "href=\"changecomp?" +
                       EscapeHTML(file) + "\">" + EscapeHTML(r.CompName) +
                       "&nbsp;</a><span class=\"help\" id=\"teamhelp\">?</span></right>";
    TUpdateTable table(DatabaseInfoFor(file), true, false);
    table.ShowHeader = true;
    table.ShowFooter = false;
    table.ShowTotals = false;
    table.TableClass = "docdetails";
    table.NoAddorDelete = !local;
    table.CanDeleteJSFunction = "confirm(\"<tl>Delete this team? Note if the team has already "
                                "weighed then it will not be deleted.</tl>\");";
    table.AfterInsertJSFunction = "setitemfocus(n);";
    table.AfterDeleteJSFunction = local ? "deletelocalteam(a);" : "deleteteam(a);";
    table.Execute(TeamEditQuery(r, local));
    FormatTeamColumns(table, r, local);
    // deletelocalteam reads the compfile hidden input written here to name the database it deletes
    // from.
    html += "<form name=\"nd\" id=\"updateteams\" action=\"updateteams?" +
            EscapeHTML(StationPaths()->Competitions()) +
            "\" method=\"post\"><input type=\"hidden\" name=\"compfile\" id=\"compfile\" "
            "value=\"" +
            EscapeHTML(file) + "\"><input type=\"hidden\" name=\"guid\" id=\"guid\" value=\"" +
            EscapeHTML(r.CompGUID) + "\">" + table.GetHTML() +
            "<input type=\"submit\" value=\"<tl>Submit</tl>\"></form>" + TeamScript();
    if (local)
        html += "<p><a href=\"importteams?" + EscapeHTML(file) +
                "|\"><tl>Import teams from a CSV file</tl></a></p>";
    return html + HelpDialog();
}

// Each field has the form column~...=value. A column-0 field starts a new row and later fields
// fill it by column number, so fields before the first column 0 and columns outside 0 to 7 are
// dropped; for example, "0~x=-1" then "3~x=Reds" gives one new row named Reds.
std::vector<TTeamRow> PostedTeamRows(const std::vector<std::string>& postFields) {
    std::vector<TTeamRow> rows;
    for (const auto& entry : postFields) {
        auto tilde = entry.find('~');
        auto equals = entry.find('=');
        if (tilde == std::string::npos || equals == std::string::npos || tilde > equals) continue;
        std::string column = entry.substr(0, tilde);
        std::string value = entry.substr(equals + 1);
        if (column == "0") rows.emplace_back();
        if (rows.empty()) continue;
        TTeamRow& row = rows.back();
        std::string* fields[] = {&row.Id,       &row.TeamLink, &row.TourLink, &row.Name,
                                 &row.Category, &row.Division, &row.Tag,      &row.Anglers};
        if (column.size() == 1 && column[0] >= '0' && column[0] <= '7')
            *fields[column[0] - '0'] = value;
    }
    return rows;
}

// Rows are saved one transaction each, in order. The first failure returns at once, leaving
// earlier rows saved and skipping the refresh; an empty guid takes the competition's own.
TResult UpdateTeams(const std::string& file, const std::string& guid,
                    const std::vector<TTeamRow>& rows) {
    TCompRec r = GetCompInfo(file);
    for (const auto& row : rows)
        if (TResult saved = SaveRow(file, guid.empty() ? r.CompGUID : guid, r, row); !saved)
            return saved;
    RefreshAfterChange(file);
    return TResult::Success();
}

void DeleteTeam(const std::string& teamId, const std::string& file) {
    if (!IsWholeNumber(teamId)) return;
    // The NOT EXISTS test keeps any team with a weigh-in, as the page's delete prompt warns; a
    // failed statement returns before the anglers cleanup and the refresh.
    if (!ExecuteSQL(DatabaseInfoFor(file),
                    "DELETE FROM TEAM a WHERE NOT EXISTS(SELECT NULL FROM WEIGHIN f WHERE "
                    "f.W_TEAM_LINK = a.T_ID) and a.T_ID=" +
                        SQLQuote(Trim(teamId)) + ";"))
        return;
    // Anglers of a team made here go with it.
    if (IsLocalCompetition(GetCompInfo(file).TourLink))
        if (TResult removed = ExecuteSQL(DatabaseInfoFor(file),
                                         "DELETE FROM ANGLERS a WHERE NOT EXISTS(SELECT NULL FROM "
                                         "TEAM t WHERE t.T_TOUR_TEAM_LINK = a.A_TEAM_LINK);");
            !removed)
            LogEvent(TEventLevel::Warning,
                     "Anglers of a deleted team stay: " + removed.KindAndMessage());
    // Results are rebuilt even when no row matched, for example when the team has weighed.
    RefreshAfterChange(file);
}

} // namespace ws
