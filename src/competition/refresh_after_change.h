#pragma once
// After data of a competition changes, its record is reloaded and the results and displays are
// rebuilt. The steps of a refresh, each named after the next:
//   RefreshAfterChange (here): reloads the record, then calls the station hook
//   TStationHooks::RefreshResultsAndDashboard, wired in app/station_wiring.cpp to wait for
//   TRefreshWorker (results/refresh_worker.h), which runs
//   RefreshResultsAndDashboard (results/refresh.h): under the results lock,
//   RebuildResultsFragments (results/results_fragments.h), then RebuildDashboard
//   (results/dashboard.h).
#include <string>

namespace ws {

// Reloads the record when file is the current competition, then runs the results refresh.
void RefreshAfterChange(const std::string& file);
// How many changes RefreshAfterChange has announced so far, for every file: a results model read
// before the count moved is read again whole, while a stored weigh-in only adds its rows to it.
long long ResultsChangeCount();
// After a stored weigh-in, which changes no field of the record but the last weigh-in id: that
// id is taken as given instead of reloading the record, then the results refresh runs.
void RefreshAfterWeighIn(const std::string& file, long long weighInId);

} // namespace ws
