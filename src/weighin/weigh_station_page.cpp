/*
 * Renders the weigh station page from the competition record and a TStationView.
 * CurrentStationView first collects the settings, the scale state, the remembered names and the
 * last weigh-in. WeighStationPage then builds the selectors, lets ValueRows add a row for each
 * value the tour rules score, and appends the scripts. Each scored value also adds a member to the
 * data that updatescaleinfo sends to setteam on every change, so the form rows and the script data
 * come from the same calls. ScaleScript uses updatescaleinfo, and PageScript, which defines it, is
 * always emitted.
 */
#include "weighin/weigh_station_page.h"

#include "devices/scale_state.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "results/discard.h"
#include "results/results_fragments.h"
#include "scoring/tour_rules.h"
#include "support/number_text.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "weighin/team_summary.h"

#include <vector>

namespace ws {
namespace {

// The typed-number rule of ParseEnteredNumber as a form pattern: a digit somewhere, then either
// at most one comma, or a point with commas grouping the whole part in threes.
constexpr const char* DecimalPattern = "(?=.*\\d)-?(\\d*,?\\d*|(\\d{1,3}(,\\d{3})*|\\d*)\\.\\d*)";

// One value the rules may give points for: its form row (or hidden zero) and script member.
struct TPageParts {
    // The markup of each value in call order; a value with no points adds only a hidden zero.
    std::string Rows;
    // Each entry is a finished "name" : expression pair that PageScript joins into its data
    // object.
    std::vector<std::string> ScriptMembers;
};

// Opens a row labelled with the phrase and, in parentheses, the points the rules give it.
std::string Label(const std::string& phrase, double points) {
    return "<tr><td><tl>" + phrase + "</tl> (" + ShortestNumber(points) + ")</td>";
}

// Whole counts start at 0 and cannot go below it; this also closes the row that Label opened.
std::string NumberInput(const std::string& name) {
    return "<td><input value=\"0\" min=\"0\" id=\"" + name + "\" name=\"" + name +
           "\" type=\"number\" required></td></tr>";
}

// A decimal typed at the scale: a text field, as a number field reads "4,35" as 435. The pattern
// is the rule the station applies again when storing.
std::string DecimalInput(const std::string& name, const std::string& value,
                         const std::string& attributes) {
    // value and attributes are inserted without escaping; the callers pass only "", "0" or
    // "readonly".
    return "<input " + attributes + " value=\"" + value + "\" id=\"" + name + "\" name=\"" + name +
           "\" type=\"text\" inputmode=\"decimal\" autocomplete=\"off\" pattern=\"" +
           DecimalPattern + "\" title=\"<tl>" + EnteredNumberRule + "</tl>\" required>";
}

// A value the rules ignore still posts as 0 under its field name; the input has no id.
std::string Hidden(const std::string& name) {
    return "<input value=\"0\" name=\"" + name + "\" type=\"hidden\">";
}

std::string Member(const std::string& name, const std::string& value) {
    return "\"" + name + "\" : " + value;
}

// Yields a jQuery expression that is read when the request is made, not a value fixed at render
// time.
std::string ValueOf(const std::string& id) {
    return "$(\"#" + id + "\").val()";
}

void AddCountRow(TPageParts& parts, double points, const std::string& phrase,
                 const std::string& field, const std::string& member) {
    // No points means no visible row and no script member, so setteam never receives this name.
    if (points == 0) {
        parts.Rows += Hidden(field);
        return;
    }
    parts.Rows += Label(phrase, points) + NumberInput(field);
    parts.ScriptMembers.push_back(Member(member, ValueOf(field)));
}

void AddLengthRow(TPageParts& parts, double points, bool imperial) {
    if (points == 0) {
        parts.Rows += Hidden("scalelength");
        return;
    }
    // Imperial length is two fields, feet and inches from 0 to 11, sent to the script as one text
    // such as "5ft 3inch". This row shows no points.
    if (imperial) {
        parts.Rows += "<tr><td><tl>Feet</tl></td>"
                      "<td><input value=\"\" min=\"0\" id=\"scalefeet\" name=\"scalefeet\" "
                      "type=\"number\" required><imperial><tl>Inches</tl></imperial>"
                      "<input value=\"\" min=\"0\" max=\"11\" id=\"scaleinches\" "
                      "name=\"scaleinches\" type=\"number\" required></td></tr>";
        parts.ScriptMembers.push_back(
            Member("Fishlength",
                   ValueOf("scalefeet") + " + 'ft ' + " + ValueOf("scaleinches") + " + 'inch'"));
        return;
    }
    // Metric length starts at 0, unlike the metric weight, which starts empty.
    parts.Rows += Label("Metric Length", points) + "<td>" + DecimalInput("scalelength", "0", "") +
                  "</td></tr>";
    parts.ScriptMembers.push_back(Member("Fishlength", ValueOf("scalelength")));
}

// With a scale the weight field takes only a settled reading; the live one shows beside it.
std::string ScaleStateControls() {
    return " <span id=\"scalestate\" class=\"scalestate moving\" role=\"status\" "
           "data-moving=\"<tl>moving</tl>\" data-stable=\"<tl>stable</tl>\" "
           "data-held=\"<tl>held</tl>\"><tl>moving</tl></span> <button type=\"button\" "
           "id=\"scalehold\" data-hold=\"<tl>Hold</tl>\" data-release=\"<tl>Release</tl>\" "
           "disabled><tl>Hold</tl></button> <span class=\"scalelive\"><tl>Scale</tl>: <span "
           "id=\"scalelive\"></span></span><div id=\"scalenotice\" class=\"flash\" hidden><tl>The "
           "scale is moving: wait for a stable reading</tl></div>";
}

void AddWeightRow(TPageParts& parts, double points, bool imperial, bool scaleActive) {
    if (points == 0) {
        parts.Rows += Hidden("scaleweight");
        return;
    }
    // With a scale the operator cannot type over its reading.
    std::string readonly = scaleActive ? "readonly" : "";
    // Pounds and ounces (0 to 15) go to the script as "Xlb Yoz". The scale state controls are
    // shown only beside the metric field.
    if (imperial) {
        parts.Rows += "<tr><td id=\"scalelabel\"><tl>Pounds</tl></td><td><input " + readonly +
                      " value=\"\" min=\"0\" id=\"scalepounds\" name=\"scalepounds\" "
                      "type=\"number\" required><imperial><tl>Ounces</tl></imperial><input " +
                      readonly +
                      " value=\"\" min=\"0\" max=\"15\" id=\"scaleounces\" name=\"scaleounces\" "
                      "type=\"number\" required></td></tr>";
        parts.ScriptMembers.push_back(Member("Fishweight", ValueOf("scalepounds") + " + 'lb ' + " +
                                                               ValueOf("scaleounces") + " + 'oz'"));
        return;
    }
    // The metric weight starts empty and is required, so a reading or a typed value must be
    // present before the form can submit.
    parts.Rows += "<tr><td id=\"scalelabel\"><tl>Metric Weight</tl> (" + ShortestNumber(points) +
                  ")</td><td>" + DecimalInput("scaleweight", "", readonly) +
                  (scaleActive ? ScaleStateControls() : "") + "</td></tr>";
    parts.ScriptMembers.push_back(Member("Weight", ValueOf("scaleweight")));
}

void AddTourRow(TPageParts& parts, double amount) {
    if (amount == 0) {
        parts.Rows += Hidden("scaletourbonus");
        return;
    }
    // A negative amount labels the row as a penalty. The field has no min, unlike the count rows.
    parts.Rows += Label(amount > 0 ? "Tournament Bonus" : "Tournament Penalty", amount) +
                  "<td><input value=\"0\" id=\"scaletourbonus\" name=\"scaletourbonus\" "
                  "type=\"number\" required></td></tr>";
    parts.ScriptMembers.push_back(Member("TourBonus", ValueOf("scaletourbonus")));
}

TPageParts ValueRows(const TTourRules& rules, const TStationView& view) {
    TPageParts parts;
    // The call order fixes both the form's row order and the order of the script's data members.
    AddCountRow(parts, rules.deadfish, "Dead", "scaledead", "Deadfish");
    AddCountRow(parts, rules.shortfish, "Short", "scaleshort", "Shortfish");
    AddLengthRow(parts, rules.fishlength, view.Imperial);
    AddWeightRow(parts, rules.fishweight, view.Imperial, view.ScaleActive);
    AddCountRow(parts, rules.latepoints, "Bag Penalty Points", "scalelate", "LatePoints");
    AddTourRow(parts, rules.tourpenalty);
    return parts;
}

std::string PageScript(bool speciesDropDown, const std::vector<std::string>& valueMembers) {
    // ChangedID carries the id of the element that changed, or 'opened' on load. Team sends the
    // selected option's visible text, which includes a team's "(tag)", and TeamID sends its value.
    std::vector<std::string> members{
        Member("ChangedID", "ObjectID"),
        Member("Team", "encodeURIComponent( $(\"#scaleteam :selected\").text() )"),
        Member("TeamID", ValueOf("scaleteam"))};
    // A hidden species field is not sent here; it reaches the server only with the posted form.
    if (speciesDropDown)
        members.push_back(
            Member("Species", "encodeURIComponent( $(\"#scalespecies :selected\").text() )"));
    members.push_back(Member("Fish", ValueOf("scalefish")));
    members.insert(members.end(), valueMembers.begin(), valueMembers.end());
    std::string data;
    for (const auto& member : members)
        data += (data.empty() ? "" : ",\n      ") + member;
    // The request is synchronous and fires on every change and key-up in the form. The answer
    // redraws #teaminfo only when the team or the fish count changed or the page has just opened.
    return "<script type=\"text/javascript\" >\n"
           "function updatescaleinfo(ObjectID) {\n"
           "  $.ajax({\n"
           "    type  : \"GET\",\n"
           "    url   : 'setteam?',\n"
           "    dataType : \"json\",\n"
           "    async : false,\n"
           "    data  : {\n      " +
           data +
           "\n    },\n"
           "    success : function(data) {\n"
           "      var teaminfo = data.teaminfo;\n"
           "      if (ObjectID == 'scaleteam' || ObjectID == 'scalefish' || ObjectID == 'opened') "
           "{\n"
           "        $(\"#teaminfo\").html(teaminfo);\n"
           "      }\n"
           "    }\n"
           "  });\n"
           "}\n"
           "$(\"#weighstation\").on(\"change keyup\", function(event) {\n"
           "  updatescaleinfo(event.target.id);\n"
           "});\n"
           "$(document).ready(function() { updatescaleinfo('opened'); });\n"
           "</script>";
}

// The browser's own words for a pattern mismatch do not say what is wrong; the rule does.
std::string DecimalRuleScript() {
    // The custom message is cleared on each input first; otherwise the field would stay invalid
    // after the entry was corrected.
    return "<script>\n"
           "$(document).on('input', 'input[inputmode=decimal]', function () {\n"
           "  this.setCustomValidity('');\n"
           "  if (this.validity.patternMismatch) { this.setCustomValidity(this.title); }\n"
           "});\n"
           "</script>";
}

// Watches the tag look-up's answers: a tag no team has says so and clears the team, so the catch
// cannot go to the team chosen before.
std::string UnknownTagScript() {
    // Reacts to any completed jQuery request whose URL starts with findteambytag. These all count
    // as unknown: teamid -1, an empty id, JSON that cannot be parsed, or a status other than 200.
    // In that case the placeholder is selected and a change is triggered, so updatescaleinfo sends
    // the empty choice.
    return "<script>\n"
           "$(document).ajaxComplete(function (event, xhr, options) {\n"
           "  if (!options.url || options.url.indexOf('findteambytag') !== 0) { return; }\n"
           "  var data = null;\n"
           "  try { data = JSON.parse(xhr.responseText); } catch (e) { data = null; }\n"
           "  var id = data && data.teamid !== undefined && data.teamid !== null ?\n"
           "    String(data.teamid) : '';\n"
           "  var known = id !== '' && id !== '-1' && xhr.status === 200;\n"
           "  $('#tagunknown b').text(known ? '' : $('#tagid').val());\n"
           "  $('#tagunknown').prop('hidden', known);\n"
           "  if (!known) {\n"
           "    $('#scaleteam option[value=\"\"]').prop('selected', true);\n"
           "    $('#scaleteam').trigger('change');\n"
           "  }\n"
           "});\n"
           "</script>";
}

// With a metric weight field the reading goes beside it and the field takes the weight of the
// separate state event only (weighstation.js), so a moving reading is never stored. Pounds and
// ounces are typed: the scale reads kilograms.
std::string ScaleScript(const std::string& state, bool metricWeight) {
    // With a metric weight the live reading goes to #scalelive only, and the field is left to
    // followscalestate. Otherwise the reading is written into #scaleweight and updatescaleinfo
    // runs with no id, so #teaminfo is not redrawn.
    std::string onReading = metricWeight ? "    $(\"#scalelive\").text(event.data);\n"
                                         : "    $(\"#scaleweight\").val(event.data);\n"
                                           "    updatescaleinfo();\n";
    // JsonEscape keeps quotes and backslashes in the state from ending the script's string
    // literal.
    std::string follow =
        metricWeight ? "  $(function () { followscalestate(\"" + JsonEscape(state) + "\"); });\n"
                     : "";
    return "<script>\n"
           "if (typeof(EventSource) !== \"undefined\") {\n"
           "  var source = new EventSource(\"getweightonscale\");\n"
           "  source.onmessage = function(event) {\n" +
           onReading + "  };\n" + follow +
           "} else {\n"
           "  $(\"#scaleweight\").val(\"0.000\");\n"
           "  $(\"#scalelabel\").html(\"Browser Error\");\n"
           "}\n"
           "</script>";
}

std::string LastWeighInButtons(const std::string& lastId, const TStationView& view) {
    // Without a last weigh-in, neither Reprint nor Discard is offered.
    if (lastId.empty()) return "";
    std::string html;
    // Reprint is offered only while printing is on; Discard or Restore is offered either way.
    if (view.PrintingOn)
        html += "<left><button class=\"doreprint\" value=\"" + lastId +
                "\"><tl>Reprint</tl></button></left>";
    // The button acts on the last weigh-in of the station, whichever team is selected, so the
    // question names it.
    std::string question = view.LastWeighInDiscarded ? "<tl>Restore the last weigh-in?</tl> "
                                                     : "<tl>Discard the last weigh-in?</tl> ";
    // The link carries the weigh-in id plus "|1" when it is currently discarded or "|0" when not.
    // The question text is escaped into data-confirm.
    return html + "<right><button type=\"button\" id=\"scalediscard\" data-confirm=\"" + question +
           EscapeHTML(view.LastWeighInText) +
           "\" onclick=\"if (!confirm(this.getAttribute('data-confirm'))) return; "
           "location.href='scalediscard?" +
           lastId + (view.LastWeighInDiscarded ? "|1" : "|0") + "';\"><tl>" +
           (view.LastWeighInDiscarded ? "Restore" : "Discard") + "</tl></button></right><br>";
}

} // namespace

TStationView CurrentStationView(const std::string& file, const std::string& lastId) {
    auto settings = Settings();
    TStationView view;
    // Only UNITS 1 counts as imperial, the same test Unit applies in the stored banner.
    view.Imperial = settings->UNITS == 1;
    view.ScaleActive = settings->SCALEACTIVE;
    view.ScaleState = ScaleStateText();
    view.AskForTag = settings->ASKFORTAG;
    view.PrintingOn = settings->PrintingOn();
    view.WeighInDate = DateText(WeighInDate());
    // The fields are Remember, Team and Species in that order; LASTTEAMNAME decides whether the
    // last team and species start selected.
    view.Remembered = {settings->LASTTEAMNAME, LastWeighedTeam(), LastWeighedSpecies()};
    // The last weigh-in is read only when both a file and an id are given. Its text is set only
    // when it was found, while Discarded is copied either way.
    if (!file.empty() && !lastId.empty()) {
        TWeighInFacts last = ReadWeighIn(file, lastId);
        if (last.Found) view.LastWeighInText = last.Text();
        view.LastWeighInDiscarded = last.Discarded;
    }
    return view;
}

std::string WeighStationPage(const TCompRec& record, const TStationView& view) {
    TTourRules rules(record.GPRules);
    // TeamSelect returns an empty string when no row has a name, which later leaves out the Submit
    // button.
    std::string teams = TeamSelect(record.TeamList, view.AskForTag, view.Remembered);
    TSpeciesSelect species = SpeciesSelect(record.SpeciesList, view.Remembered);
    TPageParts values = ValueRows(rules, view);

    std::string html = "<table class=\"weighstation\"><tr><td width=\"70%\" valign=\"top\" >"
                       "<div id=\"weighindate\"><red><b><tl>Actual Weigh in Date</tl>&nbsp;" +
                       view.WeighInDate + "</b></red></div>";
    html += "<fieldset><legend><tl>Weigh Station</tl>&nbsp;<span class=\"help\" "
            "id=\"stationhelp\">?</span></legend>"
            "<form name=\"ws\" id=\"weighstation\" action=\"addweight\" method=\"post\">"
            "<table id=\"weighstation\">";
    // With tags asked for, the tag field takes autofocus and TeamSelect drops the team select from
    // the tab order.
    if (view.AskForTag)
        html += "<tr><td><tl>Tag Number</tl></td><td><input id=\"tagid\" name=\"tagid\" "
                "type=\"text\" autofocus> <span id=\"tagunknown\" class=\"flash\" hidden><tl>No "
                "team has this tag</tl>: <b></b></span></td></tr>";
    html += "<tr><td><tl>Team</tl></td><td>" + teams + "</td></tr>" + species.Html;
    html += "<tr><td><tl>Fish</tl></td><td><input value=\"1\" min=\"0\" id=\"scalefish\" "
            "name=\"scalefish\" type=\"number\" required></td></tr>";
    html += values.Rows + "</table>";
    // With no team there is nothing to weigh in, so the form gets no Submit button.
    if (!teams.empty()) html += "<input type=\"submit\" value=\"<tl>Submit</tl>\">";
    html += "</form></fieldset>";
    html += LastWeighInButtons(record.LastWeighInID, view);
    // record.Fragment supplies the on-scale results shown under the form.
    html += SectionBox("Scale information",
                       "<div>" + record.Fragment(TResultsPage::OnScale) + "</div>");
    // #teaminfo starts empty; PageScript's request on load fills it.
    html += "</td><td  valign=\"top\" ><div id=\"weighindate\"><red><b><tl>Checks</tl></b></red>"
            "</div><div id=\"teaminfo\"></div></td></tr></table>" +
            HelpDialog();
    html += PageScript(species.DropDown, values.ScriptMembers);
    html += DecimalRuleScript();
    // The tag script is added only together with the tag field it reads.
    if (view.AskForTag) html += UnknownTagScript();
    if (view.ScaleActive)
        html += ScaleScript(view.ScaleState, !view.Imperial && rules.fishweight != 0);
    return html;
}

} // namespace ws
