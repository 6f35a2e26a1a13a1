/*
 * Turns a competition's results into the objects of a static web site, each a key (its path), a
 * content type and a body. BuildResultsSite makes the index, one page per results page row in menu
 * order, the dashboard and results.json, then adds the pictures the pages name and the stylesheet.
 * BuildTeamPages makes one page per team in the same way. Every page goes through Page, which adds
 * the header, navigation and footer, replaces flags and strips the translation markers. A hold
 * mark replaces the footer time and every team page body, and it also keeps results.json out
 * unless the standings are hidden.
 */
#include "online/publish_site.h"

#include "online/site_team_links.h"

#include "competition/results_page_table.h"
#include "html/flags.h"
#include "html/html_text.h"
#include "results/model_reports.h"
#include "results/photo_strip.h"
#include "scoring/tour_rules.h"
#include "support/file_utils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace ws {
namespace {

// The results pages in the menu's order; each is published as its route's name + ".html".
std::vector<const TResultsPageRow*> SitePages() {
    std::vector<const TResultsPageRow*> pages;
    for (const TResultsPageRow& row : ResultsPageRows())
        pages.push_back(&row);
    // Sorted by MenuPosition in ascending order, so the navigation, the index and the published
    // pages all share one order.
    std::sort(pages.begin(), pages.end(),
              [](const auto* a, const auto* b) { return a->MenuPosition < b->MenuPosition; });
    return pages;
}

// The navigation and the index link to this same key.
std::string PageKey(const TResultsPageRow& row) {
    return std::string(row.Route) + ".html";
}

struct TPanel {
    // A pointer to a string member of TDashboard, read by DashboardBody as dashboard.*Field.
    std::string TDashboard::*Field;
    const char* Title;
};

// The dashboard's public panels; the team profile panels carry anglers' own texts.
const TPanel Panels[] = {
    {&TDashboard::OverallPositions, "Overall Positions"},
    {&TDashboard::CategoryWinners, "Category Winners"},
    {&TDashboard::DailyBags, "Daily Bags"},
    {&TDashboard::HeaviestFish, "Heaviest Fish"},
    {&TDashboard::DivisionStandings, "Division Standings"},
};

// Published under this same key, which AddAsset accepts because it starts with "html/".
constexpr const char* StyleSheet = "html/weighstation.css";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again. Example: ReplaceAll("<tl>Hi</tl>", "<tl>", "") gives "Hi</tl>".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// The site is read in the default language: its phrases are the marked ones as written.
std::string WithoutMarkers(std::string html) {
    // Both markers are removed, and the text between them stays as written.
    return ReplaceAll(ReplaceAll(std::move(html), "<tl>", ""), "</tl>", "");
}

std::string LastWeighInTime(const TResultsModel& model) {
    const TModelWeighIn* last = nullptr;
    for (const TModelWeighIn& w : model.WeighIns)
        if (w.Counted() && (!last || w.Id > last->Id)) last = &w;
    // Empty when nothing has been counted yet, and Footer then shows "none yet".
    return last ? last->When : std::string{};
}

std::string Navigation() {
    // Results points at the index; each results page follows in menu order, then the dashboard and
    // the raw results.json.
    std::string nav = "<nav class=\"sitenav\"><a href=\"index.html\">Results</a>";
    for (const TResultsPageRow* page : SitePages())
        nav += " | <a href=\"" + PageKey(*page) + "\">" + page->MenuLabel + "</a>";
    return nav + " | <a href=\"dashboard.html\">Dashboard</a> | <a "
                 "href=\"results.json\">results.json</a></nav>";
}

// Pages other than the index show the last weigh-in time from results.json: the time in their
// bytes would make every weigh-in send every page again.
constexpr const char* LastWeighInScript =
    "<script>fetch('results.json').then(function(r){return r.json();}).then(function(j){"
    "if(j.lastWeighIn)document.getElementById('lastweighin').textContent=j.lastWeighIn;})"
    ".catch(function(){});</script>";

std::string Footer(const TSiteSource& source, bool withTime) {
    // A hold mark takes the footer's place whether or not the time was asked for, and it is
    // inserted as HTML without escaping.
    if (!source.HoldMark.empty()) return "<p class=\"standingshold\">" + source.HoldMark + "</p>";
    if (!withTime)
        return "<p>Last weigh-in: <span id=\"lastweighin\"></span></p>" +
               std::string(LastWeighInScript);
    std::string when = LastWeighInTime(source.Model);
    // Only the index, called with withTime, writes the time into its own bytes.
    return "<p>Last weigh-in: <span id=\"lastweighin\">" +
           EscapeHTML(when.empty() ? "none yet" : when) + "</span></p>";
}

std::string Page(const TSiteSource& source, const std::string& title, const std::string& body,
                 bool withTime = false) {
    const TCompRec& r = source.Record;
    // The competition name, date, venue and title are escaped, while body and the footer's hold
    // mark are inserted as HTML.
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width, initial-scale=1\"><title>" +
        EscapeHTML(r.CompName) + " - " + EscapeHTML(title) +
        "</title><link rel=\"stylesheet\" href=\"" + StyleSheet +
        "\"></head><body><header class=\"siteheader\"><h1>" + EscapeHTML(r.CompName) + "</h1><p>" +
        EscapeHTML(r.CompDate) + " " + EscapeHTML(r.Venue) + "</p>" + Navigation() +
        "</header><main><h2>" + EscapeHTML(title) + "</h2>" + body + "</main><footer>" +
        Footer(source, withTime) + "</footer></body></html>\n";
    // Flags are replaced before the markers are stripped, so any markers in ReplaceFlags' output
    // are removed too.
    return WithoutMarkers(ReplaceFlags(html, TFlagLayout::ImageThenName, source.AssetRoot));
}

std::string IndexBody() {
    // Lists the same pages as Navigation, plus the dashboard, but without results.json.
    std::string list = "<ul class=\"sitereports\">";
    for (const TResultsPageRow* page : SitePages())
        list += "<li><a href=\"" + PageKey(*page) + "\">" + page->MenuLabel + "</a></li>";
    return list + "<li><a href=\"dashboard.html\">Dashboard</a></li></ul>";
}

std::string DashboardBody(const TDashboard& dashboard) {
    std::string body;
    // Panel texts are HTML fragments and are added unescaped; the titles are fixed text.
    for (const TPanel& panel : Panels)
        body += "<section class=\"panel\"><h3>" + std::string(panel.Title) + "</h3>" +
                dashboard.*panel.Field + "</section>";
    return body;
}

// Chosen by the key's suffix, case-sensitively; any other key, ".html" among them, gets the UTF-8
// HTML type.
std::string ContentTypeOf(const std::string& key) {
    auto ends = [&key](const std::string& end) {
        return key.size() >= end.size() &&
               key.compare(key.size() - end.size(), end.size(), end) == 0;
    };
    if (ends(".png")) return "image/png";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".json")) return "application/json";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
    return "text/html; charset=utf-8";
}

// A picture the pages name: only a file inside the station's html folder.
bool AddAsset(const std::string& root, const std::string& key, std::vector<TSiteObject>& site) {
    // The key must start with "html/" and contain no "..", so nothing outside the html folder
    // below root is read; false means the object is left out.
    if (key.rfind("html/", 0) != 0 || key.find("..") != std::string::npos) return false;
    std::string content;
    std::error_code error;
    std::string path = IncludeTrailingDelimiter(root) + key;
    // A key that names a missing or unreadable file is skipped rather than treated as an error.
    if (!std::filesystem::is_regular_file(path, error) || !ReadFileText(path, content))
        return false;
    site.push_back({key, ContentTypeOf(key), std::move(content)});
    return true;
}

void AddPictures(const std::string& root, std::vector<TSiteObject>& site) {
    // Keys are collected first and the pictures added afterwards, because adding to site while
    // looping over it would invalidate the loop; the set also adds each picture only once.
    std::set<std::string> named;
    for (const TSiteObject& object : site) {
        const std::string& html = object.Body;
        // Each occurrence of src="html/ is read up to the next quote, and at + 1 moves the search
        // on so the same occurrence is not found twice.
        for (std::size_t at = html.find("src=\"html/"); at != std::string::npos;
             at = html.find("src=\"html/", at + 1)) {
            // The offset of five skips src=" so the key starts at "html/". Example:
            // src="html/a&amp;b.png" gives the key "html/a&b.png" after UnescapeHTML.
            std::size_t start = at + 5;
            std::size_t end = html.find('"', start);
            // An attribute with no closing quote is ignored.
            if (end != std::string::npos)
                named.insert(UnescapeHTML(html.substr(start, end - start)));
        }
    }
    for (const std::string& key : named)
        (void)AddAsset(root, key, site);
}

std::string JsonString(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The model's team of an overall row: the first not taken yet with the row's tag whose name
// begins the row's team text (the text may add the anglers).
class TTeamMatcher {
  public:
    explicit TTeamMatcher(const TResultsModel& model) : model_(model) {}
    // Teams are tried in model order; the tag goes through CompareText and the name must be a
    // prefix of the row's text, so a team without a name matches any row with its tag.
    const TModelTeam* Find(const std::string& text, const std::string& tag) {
        for (const TModelTeam& team : model_.Teams) {
            if (taken_.contains(team.Id) || CompareText(team.Tag, tag) != 0) continue;
            const std::string name = team.Name.value_or("");
            if (text.compare(0, name.size(), name) != 0) continue;
            // A matched team stays taken, so two rows with the same tag and the same name start go
            // to two different teams.
            taken_.insert(team.Id);
            return &team;
        }
        return nullptr;
    }

  private:
    const TResultsModel& model_;
    std::set<long long> taken_;
};

std::string CompetitionJson(const TCompRec& record) {
    // The outer object is left open: HiddenResultsJson adds its fields and closes it.
    return "{\"competition\":{\"name\":" + JsonString(record.CompName) +
           ",\"date\":" + JsonString(record.CompDate) + ",\"venue\":" + JsonString(record.Venue) +
           "}";
}

} // namespace

// Published when the standings are hidden: the competition with an empty team list and no
// lastWeighIn.
std::string HiddenResultsJson(const TCompRec& record) {
    return CompetitionJson(record) + ",\"standings\":\"hidden\",\"teams\":[]}\n";
}

std::string ResultsJson(const TCompRec& record, const TResultsModel& model) {
    TModelReports reports(model, record);
    TModelRows rows = reports.Rows(TReportKind::rkOverall);
    TTourRules rules(record.GPRules);
    // A tour rule with a nonzero max or min ranks by the RESULTS column, and otherwise ranking is
    // by POINTS.
    const std::string rankingName = (rules.max != 0 || rules.min != 0) ? "RESULTS" : "POINTS";
    // Each index stays -1 when the overall rows have no such field.
    int team = -1, tag = -1, category = -1, division = -1, points = -1, results = -1, ranking = -1;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        const std::string& name = rows.Fields()[i].Name;
        if (name == "TEAM") team = i;
        if (name == "TAG") tag = i;
        if (name == "CATEGORY") category = i;
        if (name == "DIVISION") division = i;
        if (name == "POINTS") points = i;
        if (name == "RESULTS") results = i;
        if (name == rankingName) ranking = i;
    }
    // A missing column reads as empty text, and a missing or null number reads as 0, so every team
    // object has every field.
    auto text = [&rows](int column) { return column < 0 ? std::string{} : rows.AsString(column); };
    auto number = [&rows](int column) {
        return column < 0 || rows.IsNull(column) ? std::string("0") : rows.AsString(column);
    };
    std::string last = LastWeighInTime(model);
    std::string json =
        "{\"competition\":{\"name\":" + JsonString(record.CompName) +
        ",\"date\":" + JsonString(record.CompDate) + ",\"venue\":" + JsonString(record.Venue) +
        "},\"lastWeighIn\":" + (last.empty() ? "null" : JsonString(last)) + ",\"teams\":[";
    // position is the place of the current value, and tied counts the rows sharing it. For ranking
    // values 10, 10, 8: row one gives position 0+1=1; row two is equal, so tied becomes 2 and the
    // place stays 1; row three differs, so position becomes 1+2=3.
    int position = 0, tied = 1;
    std::optional<std::string> previous;
    TTeamMatcher teams(model);
    rows.Rewind();
    for (bool first = true; !rows.Eof(); rows.Next(), first = false) {
        // Equal ranking values share a place (1, 1, 3), as the overall table shows them.
        std::string value = text(ranking);
        // Values are compared as text, exactly as the rows give them.
        if (previous && *previous == value) {
            ++tied;
        } else {
            position += tied;
            tied = 1;
        }
        previous = value;
        // Fish and weight come from the matched model team, and an unmatched row reports 0 for
        // both.
        const TModelTeam* found = teams.Find(text(team), text(tag));
        long long fish = found ? found->Fish : 0;
        TThousandths weight = found ? found->Weight : 0;
        // The division loses its tags, and points and tourPoints are written unquoted as numbers.
        json += std::string(first ? "" : ",") + "{\"place\":" + std::to_string(position) +
                ",\"team\":" + JsonString(text(team)) + ",\"tag\":" + JsonString(text(tag)) +
                ",\"category\":" + JsonString(text(category)) +
                ",\"division\":" + JsonString(WithoutTags(text(division))) +
                ",\"fish\":" + std::to_string(fish) + ",\"weight\":" + ThousandthsText(weight) +
                ",\"points\":" + number(points) + ",\"tourPoints\":" + number(results) + "}";
    }
    return json + "]}\n";
}

std::vector<TSiteObject> BuildResultsSite(const TSiteSource& source) {
    std::vector<TSiteObject> site;
    auto add = [&site](std::string key, std::string body) {
        std::string type = ContentTypeOf(key);
        site.push_back({std::move(key), std::move(type), std::move(body)});
    };
    add("index.html", Page(source, "Results", IndexBody(), true));
    std::map<std::string, std::string> teamPages;
    // Maps each report name to a team page key; emplace keeps the first team when two teams share
    // a name.
    for (const TSiteTeam& team : source.Teams)
        for (const std::string& name : team.ReportNames)
            teamPages.emplace(name, TeamPageKey(team.Id));
    for (const TResultsPageRow* page : SitePages())
        add(PageKey(*page),
            Page(source, page->MenuLabel,
                 LinkTeamNames(WithoutCatchPhotoStrip(source.Record.Fragment(page->Page)),
                               teamPages)));
    add("dashboard.html", Page(source, "Dashboard", DashboardBody(source.Dashboard)));
    // Hidden standings publish the placeholder, and a hold mark without hidden standings publishes
    // no results.json at all.
    if (source.Hidden)
        add("results.json", HiddenResultsJson(source.Record));
    else if (source.HoldMark.empty())
        add("results.json", ResultsJson(source.Record, source.Model));
    // Runs after every page is in, so pictures named by any page are found; the stylesheet is
    // added last.
    AddPictures(source.AssetRoot, site);
    (void)AddAsset(source.AssetRoot, StyleSheet, site);
    return site;
}

std::vector<TSiteObject> BuildTeamPages(const TSiteSource& source) {
    std::vector<TSiteObject> pages;
    // Held back: every team's page shows the hold's note, and not even the name of a team
    // added since.
    bool held = !source.HoldMark.empty();
    for (const TSiteTeam& team : source.Teams)
        pages.push_back(
            {TeamPageKey(team.Id), ContentTypeOf(".html"),
             held ? Page(source, "Team", source.HoldMark) : Page(source, team.Name, team.Body)});
    // Team pages bring their own pictures, but the stylesheet is not added here.
    AddPictures(source.AssetRoot, pages);
    return pages;
}

// Every prefix that ends at a slash is a folder. Example: "html/flags/a.png" gives "html/" and
// "html/flags/", while a key without a slash gives none.
std::vector<std::string> SiteFolders(const std::vector<TSiteObject>& objects) {
    std::set<std::string> folders;
    for (const TSiteObject& object : objects)
        for (std::size_t slash = object.Key.find('/'); slash != std::string::npos;
             slash = object.Key.find('/', slash + 1))
            folders.insert(object.Key.substr(0, slash + 1));
    // "a/" sorts before "a/b/": parents come first.
    return {folders.begin(), folders.end()};
}

} // namespace ws
