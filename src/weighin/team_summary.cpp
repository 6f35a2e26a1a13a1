/*
 * Backs the weigh station's checks panel and the page script's helpers. TeamSummary reads a team's
 * totals for the weigh-in day and for the whole competition over one shared connection.
 * TotalsTable renders each query into a section box, and TeamSummary adds the team profile.
 * ScaleInfoTable turns the values the script sends into a table for the on-scale screens.
 * JsonEscape and TeamByTag shape text for JSON answers.
 */
#include "weighin/team_summary.h"

#include "competition/comp_info_html.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "results/team_profile.h"
#include "scoring/tour_rules.h"
#include "support/number_text.h"
#include "support/page_request.h"
#include "support/text_utils.h"
#include "support/url_coding.h"
#include "weighin/limits.h"

namespace ws {
namespace {

// Sums only weigh-ins that are not discarded and whose timestamp falls on the given date, so a
// discarded catch drops out of the daily total.
std::string DailyStatement(const std::string& teamId, const std::string& date) {
    return "SELECT sum(a.W_FISH) as Fish,sum(a.W_DEAD) as Dead, sum(a.W_SHORT) as Short, "
           "sum(a.W_LENGTH) as Length, sum(a.W_WEIGHT) as Weight, sum(a.W_OTHER) as Other, "
           "sum(a.W_LATE) as Late, sum(a.W_POINTS) as Points FROM WEIGHIN a where "
           "a.W_TEAM_LINK=" +
           SQLQuote(teamId) + " and a.W_DISCARD=0 and cast(a.W_WHEN as date) = " + SQLQuote(date);
}

std::string TeamStatement(const std::string& teamId, const std::string& teamMax) {
    // The Anglers column is added unless TeamMax is exactly "1"; the columns after it are the same
    // either way.
    std::string sql = teamMax != "1"
                          ? "SELECT  a.T_NAME as Team,(select list(d.A_NAME) from anglers d "
                            "where d.A_TEAM_LINK=a.T_TOUR_TEAM_LINK) as Anglers, "
                          : "SELECT  a.T_NAME as Team, ";
    return sql +
           "a.T_TAG as TAG, a.T_CATEGORY as Category, a.T_DIVISION as Division, a.T_FISH as "
           "Fish, a.T_DEAD as Dead, a.T_SHORT as Short, a.T_LENGTH as Length, a.T_WEIGHT as "
           "Weight, a.T_OTHER as Other, a.T_LATE as Late, a.T_TOTALPOINTS as Points, "
           "a.T_GPPOINTS as Results, a.T_LAST_WEIGHED as When_Weighed FROM TEAM a where a.T_ID=" +
           SQLQuote(teamId);
}

std::string Row(const std::string& name, const std::string& value) {
    return "<tr><td><tl>" + name + "</tl></td><td><right>" + value + "</right></td></tr>";
}

// The first row of statement, one table row per column. bagLimit(value of the first column)
// tells whether that column flashes. No row or a failed query: an empty table.
template <typename TFlash>
std::string TotalsTable(TfbConnection& db, const std::string& statement, TFlash flashFirst) {
    std::string html = "<table class=\"teamtotal\">";
    if (db.OpenQuery(statement) && !db.Eof()) {
        // The query's column names become the row labels, each wrapped in a tl marker by Row.
        auto names = db.FieldNames();
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            std::string value = EscapeHTML(db.AsString(i));
            // Only column 0 is ever tested, and the daily statement puts the fish sum there.
            if (i == 0 && flashFirst(db.AsInteger(i)))
                html += "<tr><td><span  class=\"flash\"><tl> Bag Limit!</tl></span></td><td>"
                        "<right><span class=\"flash\">" +
                        value + "</span></right></td></tr>";
            else
                html += Row(names[i], value);
        }
    }
    // The query is closed even when the open failed, so the shared connection is ready for the
    // second statement.
    db.CloseQuery();
    return html + "</table>";
}

std::string ParamValue(const std::vector<std::string>& params, const std::string& name) {
    std::string value;
    FindNamedValue(params, name, value);
    return value;
}

} // namespace

TTeamSummary TeamSummary(const std::string& file, const std::vector<std::string>& params,
                         const TCompRec& record, const std::string& weighInDate) {
    TTeamSummary summary;
    std::string teamId = Trim(ParamValue(params, "TeamID"));
    auto team = ParseInteger(teamId);
    if (teamId.empty() || teamId == "-1" || !team) return summary;
    // The id is rewritten from the parsed number, so both statements and the shown id use its
    // plain decimal form.
    teamId = std::to_string(*team);

    // A missing or unparsable Fish counts as 0 fish being weighed now.
    long long fishNow = ParseInteger(ParamValue(params, "Fish")).value_or(0);
    long long bagSize = BagSizeOfRules(record.GPRules);
    TfbConnection db(DatabaseInfoFor(file));
    summary.DailyTotal = RemoveControlChars(SectionBox(
        "Daily Total", TotalsTable(db, DailyStatement(teamId, weighInDate), [&](long long fish) {
            // Flashes when today's fish plus those being weighed would pass the bag. With a bag of
            // 5 and 4 fish stored today, entering 2 gives 6 and flashes, while entering 1 gives 5
            // and does not. A bag size of 0 or less never flashes.
            return bagSize > 0 && bagSize < fishNow + fish;
        })));
    summary.CompetitionTotal = RemoveControlChars(
        SectionBox("Competition Total", TotalsTable(db, TeamStatement(teamId, record.TeamMax),
                                                    [](long long) { return false; })));
    // The profile is kept separate and is not part of Html.
    summary.Html = summary.DailyTotal + summary.CompetitionTotal + "<tl>Team ID</tl> " + teamId;
    summary.Profile = TeamInformation(file, teamId, TProfileMode::SideBySide);
    return summary;
}

std::string ScaleInfoTable(const std::vector<std::string>& params) {
    std::string html = "<table>";
    for (const auto& param : params) {
        auto equals = param.find('=');
        // Without '=' the whole item is the name and its value is empty.
        std::string name = param.substr(0, equals);
        if (name.empty() || name == "TeamID" || name == "ChangedID") continue;
        // The posted form state goes to the public screens.
        std::string value =
            equals == std::string::npos ? "" : EscapeHTML(FormDecode(param.substr(equals + 1)));
        name = EscapeHTML(name);
        // Only the Weight row gets the scaleweight span, the class StoredResultPanel also puts on
        // its weight.
        if (name == "Weight")
            html += "<tr><td><tl>" + name + "</tl></td><td><span class=\"scaleweight\">" + value +
                    "</span></td></tr>";
        else
            html += "<tr><td><tl>" + name + "</tl></td><td>" + value + "</td></tr>";
    }
    html += "</table>";
    // Form decoding already made "+" a blank; a "+" left is one the operator typed.
    return RemoveAll(RemoveAll(html, "\r"), "\n");
}

std::string JsonEscape(const std::string& text) {
    // Each "<br/>" becomes one space first. After that, each byte is judged alone: one below
    // FirstPrintableByte or at or above FirstHighByte becomes one space.
    std::string spaced = ReplaceText(text, "<br/>", " ");
    std::string out;
    out.reserve(spaced.size());
    for (char c : spaced) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (byte < weighin_limits::FirstPrintableByte || byte >= weighin_limits::FirstHighByte)
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string TeamByTag(const std::string& teamList, const std::string& tag) {
    // Names keep their UTF-8 letters; what would end the JSON text is escaped, and markup
    // characters are written as escapes so that no reader can take the answer for a page.
    auto quoted = [](const std::string& text) {
        std::string out;
        for (char c : RemoveControlChars(text)) {
            if (c == '\\' || c == '"')
                out += std::string("\\") + c;
            else if (c == '<')
                out += "\\u003c";
            else if (c == '>')
                out += "\\u003e";
            else if (c == '&')
                out += "\\u0026";
            else
                out += c;
        }
        return out;
    };
    // A blank tag matches nothing, so untagged rows are never returned for an empty search.
    if (!Trim(tag).empty()) {
        for (const auto& fields : ListFields(teamList)) {
            // Rows with fewer than five fields carry no tag and are skipped. The row's tag is
            // trimmed before comparing, while the searched tag is compared as given.
            if (fields.size() < 5 || Trim(fields[4]) != tag) continue;
            return "{ \"teamid\":\"" + quoted(Trim(fields[0])) + "\" , \"teamname\":\"" +
                   quoted(Trim(fields[1])) + "\" }";
        }
    }
    // The not-found answer uses teamid "-1", which UnknownTagScript treats as an unknown tag.
    return "{ \"teamid\":\"-1\" , \"teamname\":\"\" }";
}

} // namespace ws
