#pragma once
// After data of a competition changes, its record is reloaded and the results and displays are
// rebuilt through the station's RefreshResultsAndDashboard hook (competition/station_hooks.h).
#include <string>

namespace ws {

// Reloads the record when file is the current competition, then runs the results refresh.
void RefreshAfterChange(const std::string& file);

} // namespace ws
