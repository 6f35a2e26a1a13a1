#include "web/station_routes.h"

#include "competition/current_competition.h"
#include "competition/routes.h"
#include "online/online_pages.h"
#include "online/upload_queue.h"
#include "results/dashboard.h"
#include "results/routes.h"
#include "web/limits.h"
#include "web/setup_page.h"
#include "web/system_pages.h"
#include "weighin/routes.h"

namespace ws {
namespace {

// A team profile older than the recent window but not yet stale is pushed out of it, so the
// rotating profile screens move on instead of showing the last team for minutes.
void AgeTeamProfile() {
    auto now = TDisplayClock::now();
    UpdateDisplayState([now](TDisplayState& state) {
        auto age = now - state.LastProfileUpdate;
        if (age > web_limits::ProfileRecentWindow && age < web_limits::ProfileStaleAge)
            state.LastProfileUpdate -= web_limits::ProfileStaleAge;
    });
}

} // namespace

std::vector<std::vector<TRoute>> StationDataRoutes() {
    return {SystemDataRoutes(),  SetupDataRoutes(),   CompetitionDataRoutes(),
            ResultsDataRoutes(), WeighInDataRoutes(), OnlineDataRoutes()};
}

std::vector<std::vector<TRoute>> StationPageRoutes() {
    return {SystemPageRoutes(),  SetupPageRoutes(),   CompetitionPageRoutes(),
            ResultsPageRoutes(), WeighInPageRoutes(), OnlinePageRoutes()};
}

TPageHandler StationDefaultPage() {
    return ClockPageBody;
}

std::vector<std::function<void()>> StationTimerSteps() {
    return {AgeTeamProfile, ScanUploads};
}

std::vector<std::function<void()>> StationShutdownSteps() {
    return {ScanUploads};
}

} // namespace ws
