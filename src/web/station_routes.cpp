#include "web/station_routes.h"

#include "support/program_state.h"
#include "web/layout.h"
#include "web/system_pages.h"

#include <ctime>

namespace ws {

std::vector<std::vector<TRoute>> StationDataRoutes() {
    return {SystemDataRoutes()};
}

std::vector<std::vector<TRoute>> StationPageRoutes() {
    return {SystemPageRoutes()};
}

TPageHandler StationDefaultPage() {
    return [](const TPageRequest&, TPageResponse&) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        return SectionBox("Clock", "<h1 id=\"clock\">" + std::string(clock) + "</h1>");
    };
}

std::vector<std::function<void()>> StationTimerSteps() {
    return {};
}

} // namespace ws
