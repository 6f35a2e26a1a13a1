/*
 * Gathers every layer's route tables, the names of the routes that change something, the default
 * page and the periodic and shutdown steps into plain lists. The web application reads the route
 * lists once, when it builds its router, and the step lists on each timer tick and at destruction.
 */
#include "web/station_routes.h"

#include "competition/routes.h"
#include "online/online_pages.h"
#include "online/upload_queue.h"
#include "results/dashboard.h"
#include "results/routes.h"
#include "results/standings_hold.h"
#include "web/setup_page.h"
#include "web/system_pages.h"
#include "web/weigh_device_pages.h"
#include "weighin/routes.h"

namespace ws {

std::vector<std::vector<TRoute>> StationDataRoutes() {
    return {SystemDataRoutes(),  SetupDataRoutes(),   CompetitionDataRoutes(),
            ResultsDataRoutes(), WeighInDataRoutes(), OnlineDataRoutes()};
}

std::vector<std::vector<TRoute>> StationPageRoutes() {
    return {SystemPageRoutes(),  SetupPageRoutes(),  CompetitionPageRoutes(), ResultsPageRoutes(),
            WeighInPageRoutes(), OnlinePageRoutes(), WeighDevicePageRoutes()};
}

// These are names only; the web application marks each one as changing and logs any name that no
// route answers.
std::vector<std::string> StationChangingRoutes() {
    return {"discard",      "scalediscard", "deleteteam", "deletespecies", "deletecomp",
            "setasdefault", "upload",       "reprint",    "setteam",       "uploadresults",
            "fetchresults", "tfnlogout",    "fetch",      "synccomp"};
}

TPageHandler StationDefaultPage() {
    return ClockPageBody;
}

std::vector<std::function<void()>> StationTimerSteps() {
    // A scheduled hold takes effect before the uploads are scanned, so none slips through.
    return {[] { AgeTeamProfile(TDisplayClock::now()); },
            [] { ApplyScheduledHold(TDisplayClock::now()); }, ScanUploads};
}

// Only the upload scan runs again, after the destructor has written the last upload file.
std::vector<std::function<void()>> StationShutdownSteps() {
    return {ScanUploads};
}

} // namespace ws
