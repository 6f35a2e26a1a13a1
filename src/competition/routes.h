#pragma once
// The page and data names the competition pages answer, for the station's routers.
#include "support/page_request.h"

#include <vector>

namespace ws {

// Pages whose body the router frames and translates.
std::vector<TRoute> CompetitionPageRoutes();
// Small answers sent as returned.
std::vector<TRoute> CompetitionDataRoutes();

} // namespace ws
