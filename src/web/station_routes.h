#pragma once
// Every route table of the station's layers, merged by the web application.
#include "support/page_request.h"

#include <functional>
#include <string>
#include <vector>

namespace ws {

std::vector<std::vector<TRoute>> StationDataRoutes();
std::vector<std::vector<TRoute>> StationPageRoutes();
// The routes that change something on a plain GET (links and scripts of the pages ask for them
// so): discards, deletions, selecting, finalising and fetching competitions, reprints.
std::vector<std::string> StationChangingRoutes();
// The body of every page name no route answers.
TPageHandler StationDefaultPage();
// Periodic work of the layers, run by the timer routine.
std::vector<std::function<void()>> StationTimerSteps();
// Work of the layers once more when the web application is destroyed (queued uploads).
std::vector<std::function<void()>> StationShutdownSteps();

} // namespace ws
