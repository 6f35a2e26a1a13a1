#pragma once
// The public results site, built from what the public screens show: an index, one page per
// results report, the dashboard panels, a page per team, results.json, the style sheet and the flag
// pictures the pages name. Nothing else of the station goes into it (no information texts, no
// paths, no other files).
#include "competition/comp_rec.h"
#include "results/dashboard.h"
#include "results/results_model.h"

#include <string>
#include <vector>

namespace ws {

struct TSiteObject {
    std::string Key; // relative to the site's folder, e.g. "index.html", "html/flags/16/X.png"
    std::string ContentType;
    std::string Body;
};

// A team's published page.
struct TSiteTeam {
    long long Id = 0;
    std::string Name;
    // Its name as the reports show it (alone and with its anglers): these cells link to it.
    std::vector<std::string> ReportNames;
    std::string Body; // the team page's sections
};

struct TSiteSource {
    const TCompRec& Record; // with the report fragments the public pages show
    const TDashboard& Dashboard;
    const TResultsModel& Model;
    // The station's base directory: the style sheet and pictures are read below its "html/".
    std::string AssetRoot;
    // Standings held back from the public (frozen or hidden): Record and Dashboard are the held
    // ones, the note says so, and nothing is read from the live model. Hidden ones publish no
    // teams in results.json; frozen ones leave the results.json published before in place.
    std::string HoldMark; // empty: live
    bool Hidden = false;
    std::vector<TSiteTeam> Teams;
};

// Only the index and results.json carry the last weigh-in time (the other pages read it from
// results.json in the browser), so a page's bytes change only when its own content does.
std::vector<TSiteObject> BuildResultsSite(const TSiteSource& source);

// The machine-readable results: competition, last weigh-in time, and every team of the
// overall table with its place, points and figures.
std::string ResultsJson(const TCompRec& record, const TResultsModel& model);
// The same while the standings are hidden: the competition and no teams.
std::string HiddenResultsJson(const TCompRec& record);

// The folders the keys lie in ("html/", "html/flags/", ...), parents before children.
std::vector<std::string> SiteFolders(const std::vector<TSiteObject>& objects);

} // namespace ws
