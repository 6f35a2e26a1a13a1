#pragma once
// What the station installs as the results refresh hook: after any change to a competition's
// data, its tour points, cached fragments and (for the current competition) the dashboard.
#include <string>

namespace ws {

// Skipped when the results lock stays busy; the next change refreshes again.
void RefreshResultsAndDashboard(const std::string& file);

} // namespace ws
