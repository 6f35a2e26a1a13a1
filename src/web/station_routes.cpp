#include "web/station_routes.h"

#include "competition/refresh_hooks.h"
#include "competition/routes.h"
#include "results/dashboard.h"
#include "results/refresh.h"
#include "results/routes.h"
#include "web/limits.h"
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
    return {SystemDataRoutes(), CompetitionDataRoutes(), ResultsDataRoutes(), WeighInDataRoutes()};
}

std::vector<std::vector<TRoute>> StationPageRoutes() {
    return {SystemPageRoutes(), CompetitionPageRoutes(), ResultsPageRoutes(), WeighInPageRoutes()};
}

TPageHandler StationDefaultPage() {
    return ClockPageBody;
}

std::vector<std::function<void()>> StationTimerSteps() {
    return {AgeTeamProfile};
}

void InstallStationHooks() {
    SetResultsRefresh(RefreshResultsAndDashboard);
    InstallWeighInHooks();
}

} // namespace ws
