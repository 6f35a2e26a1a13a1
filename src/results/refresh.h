#pragma once
// One run of the results refresh (the chain is in competition/refresh_after_change.h): after
// any change to a competition's data, its tour points and cached fragments
// (RebuildResultsFragments) and, for the current competition, the dashboard (RebuildDashboard).
// The station runs it on its refresh worker behind the RefreshResultsAndDashboard hook.
#include <string>

namespace ws {

// False when it was skipped because the results lock stayed busy.
bool RefreshResultsAndDashboard(const std::string& file);

} // namespace ws
