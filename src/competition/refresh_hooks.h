#pragma once
// After data of a competition changes, its record is reloaded and the results and displays are
// rebuilt. The results layer sits above this one, so the station installs that step at start.
#include <functional>
#include <string>

namespace ws {

using TRefreshHook = std::function<void(const std::string& file)>;

// Installed once at start-up, before requests arrive: rebuilds results and dashboard of file.
void SetResultsRefresh(TRefreshHook hook);

// Reloads the record when file is the current competition, then runs the results refresh.
void RefreshAfterChange(const std::string& file);
// After a stored weigh-in, which changes no field of the record but the last weigh-in id: that
// id is taken as given instead of reloading the record, then the results refresh runs.
void RefreshAfterWeighIn(const std::string& file, long long weighInId);

} // namespace ws
