#pragma once
// The public results site, built from what the public screens show: an index, one page per
// results report, the dashboard panels, results.json, the style sheet and the flag pictures the
// pages name. Nothing else of the station goes into it (no information texts, no paths, no
// other files).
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

struct TSiteSource {
    const TCompRec& Record; // with the report fragments the public pages show
    const TDashboard& Dashboard;
    const TResultsModel& Model;
    // The station's base directory: the style sheet and pictures are read below its "html/".
    std::string AssetRoot;
};

std::vector<TSiteObject> BuildResultsSite(const TSiteSource& source);

// The machine-readable results: competition, last weigh-in time, and every team of the
// overall table with its place, points and figures.
std::string ResultsJson(const TCompRec& record, const TResultsModel& model);

// The folders the keys lie in ("html/", "html/flags/", ...), parents before children.
std::vector<std::string> SiteFolders(const std::vector<TSiteObject>& objects);

} // namespace ws
