/*
 * Builds the shared HTML frame of a page: the head, the header with its drop-down navigation menu
 * and language selector, and the footer coloured by station mode. Which menu entries appear
 * depends on TFrameContext: whether the reader is local, whether a competition is loaded, the mode
 * and online state, and the device settings. Menu text is wrapped in tl tags for later
 * translation. HeaderLines opens the drop-down divs and AddGeneralMenu closes them, so the general
 * menu must be the last one added.
 */
#include "web/layout.h"

#include "html/html_text.h"
#include "support/language_names.h"
#include "support/page_request.h"
#include "support/text_utils.h"

#include <algorithm>

namespace ws {
namespace {

const char* const CrLf = "\r\n";

void AddMenuHeading(std::vector<std::string>& lines, const std::string& heading) {
    lines.push_back("<center><red><tl>" + heading + "</tl></red></center>");
}

void AddWeighingMenu(std::vector<std::string>& lines, const TFrameContext& c) {
    const TSettings& s = c.Settings;
    // MODE 3 is a slave station; every other mode, including testing, is headed "Weigh Master".
    AddMenuHeading(lines, s.MODE == 3 ? "Weigh Slave" : "Weigh Master");
    lines.push_back("<a href=\"getweighstation\"><tl>Weigh Fish</tl></a></span>");
    // The discard list is the station's; a weigh device discards on the weigh station page.
    if (c.IsLocal) lines.push_back("<a href=\"listdiscard\"><tl>Discard Mistakes</tl></a></span>");
    if (c.IsLocal) lines.push_back("<a href=\"prizegiving\"><tl>Prize-giving</tl></a></span>");
    // Slaves send results and masters fetch them, and either link appears only while the station
    // is online.
    if (s.MODE == 3 && c.OnlineConnected)
        lines.push_back("<a href=\"uploadresults\"><tl>Send Results to Master</tl></a></span>");
    if (s.MODE == 2 && c.OnlineConnected)
        lines.push_back("<a href=\"fetchresults\"><tl>Fetch results from Slaves</tl></a></span>");
    lines.push_back("<hr />");
}

void AddCompetitionMenus(std::vector<std::string>& lines, const TFrameContext& c) {
    // MayWeighIn decides from locality, the paired-device flag and the two device settings whether
    // this reader may weigh fish; if not, the whole weighing section is left out.
    if (MayWeighIn(c.IsLocal, c.WeighDevice, c.Settings.MANYDEVICES, c.Settings.PAIRDEVICES))
        AddWeighingMenu(lines, c);
    AddMenuHeading(lines, "Competition Info");
    lines.insert(lines.end(), {"<a href=\"announcements\"><tl>Announcements</tl></a>",
                               "<a href=\"organisors\"><tl>Organisers</tl></a>",
                               "<a href=\"rules\"><tl>Rules</tl></a>",
                               "<a href=\"sponsors\"><tl>Sponsors</tl></a>",
                               "<a href=\"teams\"><tl>Teams</tl></a>", "<hr />"});
    AddMenuHeading(lines, "Live Results");
    lines.insert(lines.end(), {"<a href=\"results\"><tl>All Results</tl></a>",
                               "<a href=\"dashboard\"><tl>Dashboard</tl></a>",
                               "<a href=\"minidashboard2\"><tl>Mini Dashboard</tl></a>", "<hr />"});
    AddMenuHeading(lines, "Team Profiles");
    lines.insert(lines.end(),
                 {"<a href=\"showteaminfo\"><tl>Who is at the Scale</tl></a></span>",
                  "<a href=\"showteaminfo2\"><tl>Alternating Info</tl></a></span>",
                  "<a href=\"shownextteaminfo\"><tl>Rotate through all Teams</tl></a></span>",
                  "<hr />"});
    AddMenuHeading(lines, "Scale Info");
    lines.push_back("<a href=\"showscalepage\"><tl>Scale Full</tl></a></span>");
    lines.push_back("<a href=\"showscaleonly\"><tl>Scale Mini</tl></a></span>");
    // The weight-only page is offered only when a scale is active.
    if (c.Settings.SCALEACTIVE)
        lines.push_back("<a href=\"currentweight\"><tl>Weight Only</tl></a>");
    lines.push_back("<hr />");
}

void AddGeneralMenu(std::vector<std::string>& lines) {
    AddMenuHeading(lines, "General");
    // The final "</div></div>" closes the dropdown-content and dropdown divs opened in
    // HeaderLines.
    lines.insert(lines.end(),
                 {"<a href=\"currenttime\"><tl>Clock (Start and End)</tl></a>",
                  "<a href=\"currenttime2\"><tl>Clock (Time Only)</tl></a>",
                  "<a href=\"pictures\"><tl>Show Picture Loop</tl></a></span>",
                  "<a href=\"listvideos\"><tl>Show Videos</tl></a></span>",
                  "<a href=\"weather\"><tl>Show Local Weather (Internet)</tl></a></span>",
                  "<a href=\"license\"><tl>About</tl></a></span>",
                  "<a href=\"help\"><tl>Help</tl></a></span>", "</div></div>"});
}

// The mode labels follow the numbering 1 testing, 2 master, 3 slave. Station IDs are HTML-escaped,
// and any other mode shows no label.
std::string ModeText(const TSettings& s) {
    switch (s.MODE) {
    case 1:
        return "&nbsp;<span style=\"color : cyan\">Mode:TESTING</span>";
    case 2:
        return "&nbsp;<span style=\"color : lime\">Mode:MASTER, ID=" + EscapeHTML(s.MASTERID) +
               "</span>";
    case 3:
        return "&nbsp;<span style=\"color : yellow\">Mode:SLAVE, ID=" + EscapeHTML(s.SLAVEID) +
               "</span>";
    default:
        return "";
    }
}

// The selector with the reader's language marked as selected.
std::string SelectorFor(const std::vector<std::string>& selector, const std::string& language) {
    // Matching the quoted code matches a whole attribute value, so "en" does not mark the option
    // whose value is "en-GB".
    const std::string quoted = "\"" + language + "\"";
    std::string text;
    bool marked = false;
    for (std::string line : selector) {
        auto pos = line.find(quoted);
        // Only the first option line containing the code is marked, and " selected" goes right
        // after the closing quote, giving value="de" selected.
        if (!marked && pos != std::string::npos && line.find("<option") != std::string::npos) {
            line.insert(pos + quoted.size(), " selected");
            marked = true;
        }
        text += line + CrLf;
    }
    return "<div id=\"getlanguage\">" + text + "</div>";
}

} // namespace

std::vector<std::string> LanguageSelectorLines(const std::vector<std::string>& languageNames,
                                               const std::string& defaultLanguage) {
    std::vector<std::pair<std::string, std::string>> entries; // shown name, code
    auto add = [&entries](const std::string& code) {
        // Duplicates are dropped without regard to case, and the first spelling seen is the one
        // kept, so "de" and "DE" give one option.
        for (const auto& entry : entries)
            if (SameText(entry.second, code)) return;
        entries.emplace_back(LanguageDisplayName(code), code);
    };
    for (const auto& name : languageNames)
        add(name);
    // Offered before its file exists (first start), so a reader can always go back to it.
    if (!defaultLanguage.empty()) add(defaultLanguage);
    // Sorting upper-cases the shown names, so order ignores case.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return UpperCase(a.first) < UpperCase(b.first); });
    std::vector<std::string> lines{"<select class=\"form-control form-control-sm\" "
                                   "title=\"Language\" name=\"language\" id=\"language\">"};
    for (const auto& [shown, code] : entries)
        lines.push_back(" <option value=\"" + EscapeHTML(code) + "\">" + EscapeHTML(shown) +
                        "</option>");
    lines.push_back("</select>");
    return lines;
}

std::string HeadLines(const TFrameContext& context) {
    std::vector<std::string> lines{
        "<meta charset=\"UTF-8\">",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">",
        "<title>Weigh Station Software (TFN)</title>",
        "<link rel=\"apple-touch-icon\" sizes=\"180x180\" href=\"html/apple-touch-icon.png\">",
        "<link rel=\"icon\" type=\"image/png\" href=\"html/favicon-32x32.png\" sizes=\"32x32\">",
        "<link rel=\"icon\" type=\"image/png\" href=\"html/favicon-16x16.png\" sizes=\"16x16\">",
        "<link rel=\"manifest\" href=\"html/manifest.json\">",
        "<link rel=\"mask-icon\" href=\"html/safari-pinned-tab.svg\" color=\"#5bbad5\">",
        "<script type=\"text/javascript\" src=\"html/jquery-1.12.3.js\"></script>"};
    const std::string& d = context.Document;
    // "fetch" and "synccomp" end on the competition form too, with its editor script.
    if (d == "createcomp" || d == "updatecomp" || d == "changecomp" || d == "fetch" ||
        d == "synccomp")
        lines.push_back(
            "<script type=\"text/javascript\" src=\"html/ckeditor/ckeditor.js\"></script>");
    return JoinCrLf(lines);
}

std::string HeadLinks() {
    return JoinCrLf({"<link type=\"text/css\" href=\"html/weighstation.css\" rel=\"stylesheet\">"});
}

std::string HeaderLines(const TFrameContext& c, const std::vector<std::string>& selector) {
    // The style sheet fits the page to the screen and hides the pointer when it sees the mark.
    if (c.Screen.Kiosk) return "<div id=\"kioskscreen\" hidden></div>";
    std::vector<std::string> lines{"<header>", "<div class=\"dropdown\"><span>&#9776;</span>",
                                   "<div class=\"dropdown-content\">"};
    if (c.IsLocal) {
        AddMenuHeading(lines, "Manage");
        lines.push_back("<a href=\"selectcomp\"><tl>Competitions</tl></a></span>");
        lines.push_back("<a href=\"setup\"><tl>Setup</tl></a></span>");
        // The device pairing page is linked only when both MANYDEVICES and PAIRDEVICES are on, and
        // only for local readers.
        if (c.Settings.MANYDEVICES && c.Settings.PAIRDEVICES)
            lines.push_back("<a href=\"weighdevices\"><tl>Weigh devices</tl></a></span>");
        lines.push_back("<a href=\"editlang\"><tl>Translations</tl></a>");
        lines.push_back("<hr />");
    }
    // With a competition loaded, its name takes the pageheader id and the product title takes
    // currentcomp. Without one, an empty div stands in and the title becomes pageheader, so
    // exactly one element carries that id.
    bool loaded = !c.CompName.empty();
    if (loaded) AddCompetitionMenus(lines, c);
    AddGeneralMenu(lines);
    lines.push_back(loaded ? "<div id=\"pageheader\">" + EscapeHTML(c.CompName) +
                                 ModeText(c.Settings) + "</div>"
                           : "<div></div>");
    if (!selector.empty()) lines.push_back(SelectorFor(selector, c.Language));
    // The product title always follows the selector.
    lines.push_back(std::string(loaded ? "<div id=\"currentcomp\">" : "<div id=\"pageheader\">") +
                    "&nbsp;Tallyfin<trade>&trade;</trade> - Weigh Station Software</div>");
    // The logout link shows only when a user name cookie is set, and the name is escaped.
    if (!c.UserName.empty())
        lines.push_back("&nbsp;-&nbsp;<a href=\"tfnlogout?\">" + EscapeHTML(c.UserName) +
                        "&nbsp;(<tl>Logout</tl>)</a>");
    lines.push_back("</div>");
    lines.push_back("</header>");
    return JoinCrLf(lines);
}

std::string FooterLines(int mode, bool kiosk) {
    const char* script = "<script type=\"text/javascript\" src=\"html/weighstation.js\"></script>";
    // A kiosk screen gets no footer but still loads the page script.
    if (kiosk) return script;
    static const char* const openings[] = {"<footer style=\"background : red; color : black\">",
                                           "<footer style=\"background : blue\">",
                                           "<footer style=\"background : lime; color : black\">",
                                           "<footer style=\"background : yellow; color : black\">"};
    std::vector<std::string> lines;
    // The footer colour is indexed by mode: 0 red, 1 blue, 2 lime, 3 yellow.
    if (mode >= 0 && mode <= 3) lines.push_back(openings[mode]);
    lines.push_back("<div id=\"pagefooter\">");
    lines.push_back("<div id=\"sponsorname\"><tl>Sponsored By</tl> <a style=\"color : black\" "
                    "href=\"https://www.tallyfin.net\">Tallyfin&trade;</a></div>");
    lines.push_back("<div id=\"footernote\">Weigh Station Software</div>");
    lines.push_back("</div>");
    lines.push_back("</footer>");
    lines.push_back(script);
    return JoinCrLf(lines);
}

} // namespace ws
