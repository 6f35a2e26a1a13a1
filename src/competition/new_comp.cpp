/*
 * Builds and processes the forms that create a competition and change its scoring rules and
 * species. NewCompetitionForm and RulesEditPage share the fieldset builders. A posted form goes
 * through RulesTextFromForm, which checks each number and turns the fields into a key=value rules
 * text; CreateCompetitionFromForm or UpdateRules then writes the columns with SQL built here. The
 * formula is checked live, by the page script calling checkformula, and again on submit, through
 * FormulaPreview. Species edits post rows that PostedSpeciesRows collects and UpdateSpecies
 * validates before writing them in one transaction.
 */
#include "competition/new_comp.h"

#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/comp_rec.h"
#include "competition/db_steps.h"
#include "competition/limits.h"
#include "competition/refresh_after_change.h"
#include "competition/teams.h"
#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "html/update_table.h"
#include "scoring/formula.h"
#include "scoring/recalc.h"
#include "scoring/tour_points.h"
#include "scoring/tour_rules.h"
#include "support/event_log.h"
#include "support/number_text.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <filesystem>
#include <regex>

namespace ws {
namespace {

// One numeric scoring field. It holds the key used both in the form and in the rules text, the
// label, the value used when the rules text lacks the key, and whether the value must be a whole
// number.
struct TRuleField {
    const char* Key;
    const char* Label;
    const char* Default;
    bool Whole;
};

// This order is the order of the form rows and of the lines RulesTextFromForm writes; bagsize is
// the only one that must be whole.
const TRuleField RuleFields[] = {
    {"deadfish", "Points for Dead Fish", "-1", false},
    {"shortfish", "Points for Short Fish", "-1.5", false},
    {"fishlength", "Points for Fish Length", "0", false},
    {"fishweight", "Points for Fish Weight", "1", false},
    {"latepoints", "Penalty Points", "0", false},
    {"bagsize", "Bag size", "5", true},
    {"max", "Tour scale maximum", "100", false},
    {"min", "Tour scale minimum", "0", false},
};

// The value is escaped, but id and placeholder are inserted as given; every caller here passes
// fixed strings for them.
std::string TextInput(const std::string& id, const std::string& value, int maxLength, bool required,
                      const std::string& placeholder = "") {
    return "<input type=\"text\" id=\"" + id + "\" name=\"" + id + "\" value=\"" +
           EscapeHTML(value) + "\" maxlength=\"" + std::to_string(maxLength) + "\"" +
           (required ? " required" : "") +
           (placeholder.empty() ? "" : " placeholder=\"" + placeholder + "\"") + ">";
}

std::string Row(const std::string& label, const std::string& control) {
    return "<tr><td><tl>" + label + "</tl></td><td>" + control + "</td></tr>";
}

// A field the form cannot be sent without: its label carries the mark the form explains.
std::string RequiredRow(const std::string& label, const std::string& control) {
    return "<tr><td><tl>" + label +
           "</tl>&nbsp;<span class=\"required\" title=\"<tl>required</tl>\">*</span></td><td>" +
           control + "</td></tr>";
}

std::string HelpMark(const std::string& topic) {
    return "&nbsp;<span class=\"help\" id=\"" + topic + "\">?</span>";
}

// The option whose value equals chosen exactly is marked selected; if none matches, the browser
// shows the first option.
std::string Select(const std::string& id, const std::string& chosen,
                   const std::vector<std::pair<std::string, std::string>>& options) {
    std::string html = "<select id=\"" + id + "\" name=\"" + id + "\">";
    for (const auto& [value, label] : options)
        html += "<option value=\"" + value + "\"" + (value == chosen ? " selected" : "") + "><tl>" +
                label + "</tl></option>";
    return html + "</select>";
}

// The value of a key in a rules text (keys without regard to case), or the fallback.
std::string RuleValue(const std::string& rules, const std::string& key,
                      const std::string& fallback) {
    // Walks the text line by line with GetToken. A key matches case-insensitively after trimming,
    // the first matching line wins, and its value is trimmed. Example: with the line "BagSize =
    // 4", RuleValue(rules, "bagsize", "5") gives "4"; without such a line it gives "5".
    std::string text = rules;
    while (!text.empty()) {
        std::string line = GetToken(text, '\n');
        auto equals = line.find('=');
        if (equals != std::string::npos && SameText(Trim(line.substr(0, equals)), key))
            return Trim(line.substr(equals + 1));
    }
    return fallback;
}

std::string DetailsFieldset() {
    std::string html = "<fieldset><legend><tl>Competition</tl>" + HelpMark("dayshelp") +
                       "</legend><p class=\"requirednote\"><span class=\"required\">*</span> "
                       "<tl>Required field</tl></p><table>";
    // The maxlength of NameLength (80) matches the server-side check in ValidDetails.
    html += RequiredRow("Name", TextInput("compname", "", competition_limits::NameLength, true));
    // The date defaults to today.
    html += RequiredRow("Date", "<input type=\"date\" id=\"compdate\" name=\"compdate\" value=\"" +
                                    DateText(Today()) + "\" required>");
    html += RequiredRow("Start Time", "<input type=\"time\" id=\"compstart\" name=\"compstart\" "
                                      "value=\"07:00\" required>");
    html += RequiredRow("End Time", "<input type=\"time\" id=\"compend\" name=\"compend\" "
                                    "value=\"16:00\" required>");
    html += RequiredRow(
        "Country", TextInput("compcountry", "South Africa", competition_limits::NameLength, true));
    html += RequiredRow("Province",
                        TextInput("compprovince", "", competition_limits::PlaceInputLength, true));
    html += RequiredRow("Venue",
                        TextInput("compvenue", "", competition_limits::PlaceInputLength, true));
    return html + "</table></fieldset>";
}

std::string TeamsFieldset(const std::string& teamMax, const std::string& categories,
                          const std::string& divisions) {
    std::string html =
        "<fieldset><legend><tl>Teams</tl>" + HelpMark("tagshelp") + "</legend><table>";
    // The browser limits the number to 1..MaxAnglersPerTeam; ValidTeamMax repeats the check on the
    // server.
    html += Row("Anglers per team", "<input type=\"number\" id=\"teammax\" name=\"teammax\" "
                                    "min=\"1\" max=\"" +
                                        std::to_string(competition_limits::MaxAnglersPerTeam) +
                                        "\" value=\"" + EscapeHTML(teamMax) + "\" required>");
    html += Row("Categories", "<textarea id=\"compcategories\" name=\"compcategories\" rows=\"3\" "
                              "placeholder=\"<tl>One per line</tl>\">" +
                                  EscapeHTML(categories) + "</textarea>");
    html += Row("Divisions", "<textarea id=\"compdivisions\" name=\"compdivisions\" rows=\"3\" "
                             "placeholder=\"<tl>One per line</tl>\">" +
                                 EscapeHTML(divisions) + "</textarea>");
    return html + "</table></fieldset>";
}

// The scoring fields filled from a rules text; an empty text gives the usual defaults.
std::string RulesFieldset(const std::string& rules) {
    std::string html = "<fieldset><legend><tl>Scoring Rules</tl>" + HelpMark("baglimithelp") +
                       HelpMark("formulahelp") + "</legend><table>";
    // Each field takes its value from the rules text, or its RuleFields default when the key is
    // missing, so an empty text fills every default. A change calls checkformula to refresh the
    // preview.
    for (const auto& field : RuleFields)
        html +=
            Row(field.Label, "<input type=\"number\" step=\"any\" id=\"" + std::string(field.Key) +
                                 "\" name=\"" + field.Key + "\" value=\"" +
                                 EscapeHTML(RuleValue(rules, field.Key, field.Default)) +
                                 "\" required onchange=\"checkformula()\">");
    html += Row("Scale direction",
                Select("gptype", RuleValue(rules, "gptype", "0"),
                       {{"0", "Best team gets the maximum"}, {"1", "Best team gets the minimum"}}));
    html += Row("Ties", Select("tie", RuleValue(rules, "tie", "0"),
                               {{"0", "Tied teams share one value"},
                                {"1", "Tied teams share the average"},
                                {"2", "Share only with equal fish counts"}}));
    // A free-text, optional field that defaults to [1,100,1].
    html += Row("Point intervals",
                TextInput("pointintervals", RuleValue(rules, "pointintervals", "[1,100,1]"), 400,
                          false, "[from,to,points]..."));
    // An empty or missing expression shows DefaultFormula, so the field never opens blank.
    std::string formula = RuleValue(rules, "expression", "");
    html += Row("Formula", "<input type=\"text\" id=\"expression\" name=\"expression\" size=\"90\" "
                           "value=\"" +
                               EscapeHTML(formula.empty() ? std::string(DefaultFormula) : formula) +
                               "\" required oninput=\"checkformula()\"><br><span "
                               "id=\"formulacheck\"></span>");
    return html + "</table></fieldset>";
}

// Sends the formula and the five point constants to checkformula as query parameters; the answer
// text goes into #formulacheck. The check also runs once at page load.
std::string FormulaScript() {
    return "<script>\nfunction checkformula() {\n"
           "  var q = 'expr=' + encodeURIComponent($('#expression').val());\n"
           "  ['deadfish','shortfish','fishlength','fishweight','latepoints'].forEach(function(k)"
           " { q += '&' + k + '=' + encodeURIComponent($('#' + k).val()); });\n"
           "  $.get('checkformula?' + q + '&', function(data) { $('#formulacheck').text(data); "
           "});\n}\n$(document).ready(checkformula);\n</script>";
}

// A whole number is one equal to its truncation to long long: "5" passes and "5.5" fails for
// bagsize. An unparsable text fails in both cases.
bool ValidNumber(const std::string& text, bool whole) {
    auto value = ParseNumber(text);
    return value && (!whole || *value == static_cast<long long>(*value));
}

// Scores a sample of one fish with weight 1 and species points 1, using the given point constants,
// so the result shows what a 1 kg fish scores. fromParams picks the query parameters (the live
// check) or the posted fields (submit); a missing or unparsable constant counts as 0.
TValueOr<std::string> FormulaPreview(const std::string& formula, const TPageRequest& values,
                                     bool fromParams) {
    auto number = [&](const char* key) {
        std::string text = fromParams ? values.Param(key) : values.Posted(key);
        return ParseNumber(PercentDecode(text)).value_or(0);
    };
    TWeighInValues sample;
    sample.numfish = 1;
    sample.valweight = 1;
    sample.pntspecies = 1;
    sample.pntweight = number("fishweight");
    sample.pntdead = number("deadfish");
    sample.pntshort = number("shortfish");
    sample.pntlen = number("fishlength");
    sample.pntpenalty = number("latepoints");
    // The formula wording is converted before CalcPoints runs, and a failure is passed back as it
    // is.
    TValueOr<std::string> points = CalcPoints(ConvertFormulaWording(formula), sample);
    if (!points) return points;
    return Trim(*points);
}

// The rule and team columns of COMPETITION from the posted form and its rules text.
std::string RulesColumns(const TPageRequest& f, const std::string& rules) {
    // The point numbers come from parsing the rules text just built, not from the posted fields.
    // They are stored with three decimals, and bagsize is cut to a whole number. The team columns
    // take the trimmed posted values.
    TTourRules parsed(rules);
    auto q = [&](const std::string& name) { return SQLQuote(Trim(f.Posted(name))); };
    auto n = [](double value) { return SQLQuote(FormatFloat(value, 3)); };
    return "C_GRAND_PRIX_RULES = " + SQLQuote(rules) + ", C_DEAD_POINTS = " + n(parsed.deadfish) +
           ", C_SHORT_POINTS = " + n(parsed.shortfish) +
           ", C_LENGTH_POINTS = " + n(parsed.fishlength) +
           ", C_WEIGHT_POINTS = " + n(parsed.fishweight) +
           ", C_LATE_POINTS = " + n(parsed.latepoints) +
           ", C_BAGSIZE = " + SQLQuote(std::to_string(static_cast<long long>(parsed.bagsize))) +
           ", C_TEAM_MAX = " + q("teammax") + ", C_CATEGORIES = " + q("compcategories") +
           ", C_DIVISIONS = " + q("compdivisions");
}

std::string CompetitionUpdate(const TPageRequest& f, const std::string& guid,
                              const std::string& rules) {
    auto q = [&](const std::string& name) { return SQLQuote(Trim(f.Posted(name))); };
    // Fills the row of the newly created database by its GUID. It also sets C_TOURNAMENT_LINK to
    // -1 and C_TEAM_MIN to 1, and empties the four page texts and the comments.
    return "UPDATE COMPETITION SET C_NAME = " + q("compname") + ", C_DATE = " + q("compdate") +
           ", C_STARTTIME = " + q("compstart") + ", C_ENDTIME = " + q("compend") +
           ", C_COUNTRY = " + q("compcountry") + ", C_PROVINCE = " + q("compprovince") +
           ", C_VENUE = " + q("compvenue") + ", C_TOURNAMENT_LINK = -1, C_TEAM_MIN = 1, " +
           RulesColumns(f, rules) +
           ", C_RULES = '', C_ORGANISORS = '', C_ANNOUNCEMENTS = '', C_SPONSORS = '', "
           "C_COMMENTS = '' WHERE C_COMPGUID = " +
           SQLQuote(guid) + ";";
}

// A posted value the form refuses.
TResult FormError(std::string html) {
    return TResult::HtmlFailure(TErrorKind::Form, std::move(html));
}

TResult DatabaseError(std::string html) {
    return TResult::HtmlFailure(TErrorKind::Database, std::move(html));
}

// Anglers per team must parse as an integer from 1 to MaxAnglersPerTeam (20), the limit the
// message states.
TResult ValidTeamMax(const TPageRequest& f) {
    auto teamMax = ParseInteger(f.Posted("teammax"));
    if (teamMax && *teamMax >= 1 && *teamMax <= competition_limits::MaxAnglersPerTeam)
        return TResult::Success();
    return FormError("<tl>Anglers per team must be a whole number from 1 to 20</tl>");
}

TResult ValidDetails(const TPageRequest& f) {
    // The name is trimmed first; commas are refused, and the length limit matches the input's
    // maxlength.
    std::string name = Trim(f.Posted("compname"));
    if (name.empty() || name.size() > static_cast<std::size_t>(competition_limits::NameLength) ||
        name.find(',') != std::string::npos)
        return FormError("<tl>The name must be 1 to 80 characters without commas</tl>");
    // The date input posts its value as YYYY-MM-DD, and this check requires exactly that digit
    // pattern.
    if (!std::regex_match(Trim(f.Posted("compdate")), std::regex(R"(\d{4}-\d{2}-\d{2})")))
        return FormError("<tl>The date must be written as YYYY-MM-DD</tl>");
    return ValidTeamMax(f);
}

// Editable table of a query whose first column is the row id.
void FormatSpeciesColumns(TUpdateTable& table) {
    // With fewer than the three columns of the species query, the table keeps its defaults. Column
    // 0 is the hidden row id, with -1 for a new row, which UpdateSpecies treats as an insert.
    if (table.ColCount() < 3) return;
    auto& c = table.Columns;
    c[0].InputKind = TInputKind::Hidden;
    c[0].DefaultValue = "-1";
    c[1].InputKind = TInputKind::MaxLengthText;
    c[1].Size = competition_limits::SpeciesNameLength;
    c[1].Required = true;
    c[1].Header = "<tl>Species</tl>";
    c[1].Extra = " onkeydown=\"noenterkey(event)\"";
    c[2].InputKind = TInputKind::Text;
    c[2].Header = "<tl>Points</tl>";
    c[2].DefaultValue = "1";
    c[2].Extra = " onkeydown=\"addrowonenter(event,this)\"";
}

std::string SpeciesScript() {
    // noenterkey is defined only when the page has none, so Enter in a name does not send the
    // form. deletespecies sends the species id and the hidden compfile value to the server.
    return "<script>\n"
           "if (typeof noenterkey !== 'function') { window.noenterkey = function(e) { if "
           "(e.keyCode == 13) { e.preventDefault(); return false; } }; }\n"
           "function deletespecies(a) { $.get('deletespecies?speciesid=' + "
           "encodeURIComponent(a) + '&compfile=' + encodeURIComponent($('#compfile').val()) + "
           "'&'); }\n"
           "</script>";
}

} // namespace

// Teams start at one angler with no categories or divisions, and the empty rules text makes every
// scoring field show its default.
std::string NewCompetitionForm() {
    return SectionBox("New Competition",
                      "<form name=\"nd\" id=\"newcomp\" action=\"createcomp\" method=\"post\">" +
                          DetailsFieldset() + TeamsFieldset("1", "", "") + RulesFieldset("") +
                          "<input type=\"submit\" value=\"<tl>Create</tl>\"></form>" +
                          FormulaScript() + HelpDialog());
}

// Builds key=value\r\n lines in RuleFields order, then gptype and tie (a blank becomes 0), then
// pointintervals and expression. Example: deadfish -1 and bagsize 5 give "deadfish=-1\r\n" and,
// later, "bagsize=5\r\n".
TValueOr<std::string> RulesTextFromForm(const TPageRequest& f) {
    std::string rules;
    for (const auto& field : RuleFields) {
        std::string value = Trim(f.Posted(field.Key));
        if (!ValidNumber(value, field.Whole))
            return FormError(std::string("<tl>Not a valid number</tl>: <tl>") + field.Label +
                             "</tl>");
        rules += std::string(field.Key) + "=" + value + "\r\n";
    }
    for (const char* key : {"gptype", "tie"}) {
        std::string value = Trim(f.Posted(key));
        if (value.empty()) value = "0";
        if (!ValidNumber(value, true))
            return FormError(std::string("<tl>Not a valid number</tl>: ") + key);
        rules += std::string(key) + "=" + value + "\r\n";
    }
    std::string intervals = Trim(f.Posted("pointintervals"));
    // A value holding a line break is dropped to keep one key per line, since RuleValue reads the
    // text line by line.
    if (intervals.find_first_of("\r\n") != std::string::npos) intervals.clear();
    rules += "pointintervals=" + intervals + "\r\n";
    std::string expression = Trim(f.Posted("expression"));
    if (expression.find_first_of("\r\n") != std::string::npos) expression.clear();
    // An empty expression is previewed as DefaultFormula but stored empty; when the form is opened
    // again, RuleValue finds it empty and the field shows DefaultFormula.
    TValueOr<std::string> preview =
        FormulaPreview(expression.empty() ? std::string(DefaultFormula) : expression, f, false);
    if (!preview)
        return FormError("<tl>The formula is not valid</tl>: " + MessageHtml(preview.Failure()));
    rules += "expression=" + expression + "\r\n";
    return rules;
}

TValueOr<std::string> CreateCompetitionFromForm(const TPageRequest& form) {
    // Details and rules are checked before any database is created, so a refused form leaves no
    // file behind.
    if (TResult details = ValidDetails(form); !details) return details;
    TValueOr<std::string> rules = RulesTextFromForm(form);
    if (!rules) return rules.Failure();
    TValueOr<std::string> file = CreateCompetitionDatabase({}, StationPaths()->Competitions());
    if (!file) return DatabaseError(MessageHtml(file.Failure()));
    // The stem of the new file's name is used as the GUID in the WHERE clause of the update.
    std::string guid = std::filesystem::path(*file).stem().string();
    TResult updated = ExecuteSQL(DatabaseInfoFor(*file), CompetitionUpdate(form, guid, *rules));
    if (updated) return file;
    // If the update fails, the new file is removed so no half-filled competition stays in the
    // folder; a failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
    return DatabaseError(MessageHtml(updated));
}

// The form opens with the stored team values, and RuleValue fills the scoring fields from the
// stored rules text.
std::string RulesEditPage(const std::string& file) {
    TCompRec r = GetCompInfo(file);
    return SectionBox(
        "Scoring Rules",
        "<right>" + EscapeHTML(r.CompName) +
            "</right><form name=\"nd\" id=\"comprules\" "
            "action=\"updaterules\" method=\"post\"><input type=\"hidden\" name=\"compfile\" "
            "id=\"compfile\" value=\"" +
            EscapeHTML(file) + "\">" + TeamsFieldset(r.TeamMax, r.Categories, r.Divisions) +
            RulesFieldset(r.GPRules) + "<input type=\"submit\" value=\"<tl>Submit</tl>\"></form>" +
            FormulaScript());
}

// Refuses competitions from the online service. Otherwise it checks only anglers per team and the
// rules, since this form has no details, and then writes the columns. Recalculation of the stored
// points runs only after the write succeeds; tour points and the page refresh follow.
TResult UpdateRules(const std::string& file, const TPageRequest& form) {
    TCompRec r = GetCompInfo(file);
    if (!IsLocalCompetition(r.TourLink))
        return FormError("<tl>The rules of a competition from the online service come from its "
                         "tournament</tl>");
    if (TResult teamMax = ValidTeamMax(form); !teamMax) return teamMax;
    TValueOr<std::string> rules = RulesTextFromForm(form);
    if (!rules) return rules.Failure();
    TDatabaseInfo info = DatabaseInfoFor(file);
    if (TResult updated = ExecuteSQL(info, "UPDATE COMPETITION SET " + RulesColumns(form, *rules) +
                                               " WHERE C_COMPGUID = " + SQLQuote(r.CompGUID) + ";");
        !updated)
        return DatabaseError(MessageHtml(updated));
    // Stored points follow the new formula and constants.
    if (TResult recalc = RecalcAll(info, TTourRules(*rules).expression); !recalc)
        return DatabaseError(MessageHtml(recalc));
    // Busy results skip the tour points; the next refresh computes them.
    if (TResult points = ComputeTourPointsLocked(info, *rules); !points)
        LogEvent(TEventLevel::Warning, "Tour points: " + points.KindAndMessage());
    RefreshAfterChange(file);
    return TResult::Success();
}

// Answers the live check with plain text starting "OK:" or "Error:". An empty formula is tested as
// DefaultFormula, as on submit.
std::string CheckFormulaAnswer(const TPageRequest& request) {
    std::string formula = Trim(PercentDecode(request.Param("expr")));
    if (formula.empty()) formula = DefaultFormula;
    TValueOr<std::string> points = FormulaPreview(formula, request, true);
    if (!points) return "Error: " + points.Message();
    return "OK: one fish of 1 kg scores " + *points;
}

std::string SpeciesEditPage(const std::string& file) {
    TCompRec r = GetCompInfo(file);
    TUpdateTable table(DatabaseInfoFor(file), true, false);
    table.ShowHeader = true;
    table.TableClass = "docdetails";
    table.CanDeleteJSFunction = "confirm(\"<tl>Delete this species? A species that has been "
                                "weighed is not deleted.</tl>\");";
    table.AfterDeleteJSFunction = "deletespecies(a);";
    // The column order of this query (id, name, points) is what FormatSpeciesColumns and
    // PostedSpeciesRows expect.
    table.Execute("SELECT S_ID, S_NAME, S_POINTS FROM SPECIES ORDER BY S_NAME");
    FormatSpeciesColumns(table);
    std::string html =
        "<right>" + EscapeHTML(r.CompName) + "&nbsp;" +
        CompButton("Change teams for this competition", "compteams", file, "Teams") +
        CompButton("Make this the current active competition", "setasdefault", file, "Select") +
        "</right><form name=\"nd\" id=\"updatespecies\" action=\"updatespecies\" "
        "method=\"post\"><input type=\"hidden\" name=\"compfile\" "
        "id=\"compfile\" value=\"" +
        EscapeHTML(file) + "\">" + table.GetHTML() +
        "<input type=\"submit\" value=\"<tl>Submit</tl>\"></form>" + SpeciesScript();
    return SectionBox("Species", html);
}

// Field names look like "<column index>~<column name>". Each S_ID field starts a new row, and the
// name and points fields that follow fill it; those fields are ignored before the first S_ID.
// Example: 0~S_ID=-1, 1~S_NAME=Bass, 2~S_POINTS=1 gives one new row.
std::vector<TSpeciesRow> PostedSpeciesRows(const std::vector<std::string>& postFields) {
    std::vector<TSpeciesRow> rows;
    for (const auto& entry : postFields) {
        auto equals = entry.find('=');
        std::string name = entry.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
        if (name == "0~S_ID")
            rows.push_back({value, "", ""});
        else if (!rows.empty() && name == "1~S_NAME")
            rows.back().Name = value;
        else if (!rows.empty() && name == "2~S_POINTS")
            rows.back().Points = value;
    }
    return rows;
}

TResult UpdateSpecies(const std::string& file, const std::vector<TSpeciesRow>& rows) {
    // Every row is checked before anything is written, so one bad row stops the whole update. A
    // new row (id -1) with an empty name is a blank row and is skipped.
    for (const auto& row : rows) {
        std::string name = Trim(row.Name);
        bool added = Trim(row.Id) == "-1";
        if (added && name.empty()) continue;
        if ((!added && !IsWholeNumber(row.Id)) || name.empty() ||
            name.find(',') != std::string::npos ||
            name.size() > static_cast<std::size_t>(competition_limits::SpeciesNameLength) ||
            !ParseNumber(row.Points))
            return FormError("<tl>Each species needs a name of up to 50 characters without "
                             "commas and a number of points</tl>: " +
                             EscapeHTML(name));
    }
    // All rows are written in one transaction with retry, and any step returning false makes the
    // transaction fail. A new row first gets its id from NewSpeciesId; UPDATE OR INSERT then
    // updates an existing row or inserts a new one.
    TResult result = RunInTransactionWithRetry(DatabaseInfoFor(file), [&](TfbConnection& db) {
        for (const auto& row : rows) {
            std::string id = Trim(row.Id), name = Trim(row.Name);
            if (id == "-1" && name.empty()) continue;
            if (id == "-1" && !NewSpeciesId(db, id)) return false;
            // The id is placed unquoted, which the whole-number check above allows; the points are
            // reformatted with three decimals.
            if (!ExecStep(db, "UPDATE OR INSERT INTO SPECIES (S_ID, S_NAME, S_POINTS) VALUES (" +
                                  id + ", " + SQLQuote(name) + ", " +
                                  SQLQuote(FormatFloat(*ParseNumber(row.Points), 3)) + ");"))
                return false;
        }
        return true;
    });
    if (!result) return DatabaseError(EscapeHTML(result.KindAndMessage()));
    RefreshAfterChange(file);
    return TResult::Success();
}

void DeleteSpecies(const std::string& speciesId, const std::string& file) {
    // Only a whole-number id is used. The statement removes the species only when no weigh-in
    // refers to it, and pages refresh whenever the statement succeeds, even if no row was removed.
    if (!IsWholeNumber(speciesId)) return;
    if (ExecuteSQL(DatabaseInfoFor(file),
                   "DELETE FROM SPECIES s WHERE NOT EXISTS(SELECT NULL FROM WEIGHIN f WHERE "
                   "f.W_SPECIES_LINK = s.S_ID) and s.S_ID=" +
                       SQLQuote(Trim(speciesId)) + ";"))
        RefreshAfterChange(file);
}

} // namespace ws
