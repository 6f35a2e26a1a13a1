#pragma once
// The page and data names of the weigh station, for the station's routers.
#include "support/page_request.h"

#include <vector>

namespace ws {

// "getweighstation", "addweight", "scalediscard".
std::vector<TRoute> WeighInPageRoutes();
// "setteam", "findteambytag", "reprint".
std::vector<TRoute> WeighInDataRoutes();

// Selecting a competition shows the weigh station page (the competition pages call it through
// their hook). Installed once at start-up.
void InstallWeighInHooks();

} // namespace ws
