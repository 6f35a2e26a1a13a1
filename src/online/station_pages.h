#pragma once
// The multi-station pages: a slave sends its weigh-ins to the master ("uploadresults", with the
// progress asked by "getprogress"), the master fetches them ("fetchresults").
#include "support/page_request.h"

#include <vector>

namespace ws {

std::vector<TRoute> MultiStationPageRoutes();
std::vector<TRoute> MultiStationDataRoutes();

// The master's merge of its slaves' weigh-ins into file, then its results rebuilt; the page
// is the results report, or the failure.
std::string FetchResultsPage(const std::string& session, const std::string& file);

} // namespace ws
