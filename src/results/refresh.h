#pragma once
// What the station installs as the results refresh hook: after any change to a competition's
// data, its tour points, cached fragments and (for the current competition) the dashboard.
#include <string>

namespace ws {

// False when it was skipped because the results lock stayed busy.
bool RefreshResultsAndDashboard(const std::string& file);

} // namespace ws
