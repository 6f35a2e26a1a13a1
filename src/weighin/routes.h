#pragma once
// The page and data names of the weigh station, for the station's routers.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

// "getweighstation", "addweight", "scalediscard".
std::vector<TRoute> WeighInPageRoutes();
// "setteam", "findteambytag", "reprint".
std::vector<TRoute> WeighInDataRoutes();

// The weigh station page of the current competition, also shown after selecting one.
std::string CurrentWeighStationPage();

} // namespace ws
