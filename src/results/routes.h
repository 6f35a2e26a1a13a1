#pragma once
// The page and data names the results layer answers, for the router to merge into its tables.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

std::vector<TRoute> ResultsPageRoutes();
std::vector<TRoute> ResultsDataRoutes();

// The clock page with start and end times: also the router's answer for any unknown name.
std::string ClockPageBody(const TPageRequest& request, TPageResponse& response);

// A complete server-sent event: content type and header lines set in response.
std::string EventAnswer(const std::string& text, TPageResponse& response);

} // namespace ws
