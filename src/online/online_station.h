#pragma once
// What the online layer gives the station's wiring (src/app/station_wiring.cpp) for the hooks
// through which lower layers reach the service.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

// Finalising on a slave sends its weigh-ins once more with the user's session (see
// SendFinalToMaster); without a session nothing is sent and the log says so. What the page says
// about it (HTML).
std::string FinalSendToMaster(const std::string& file, const std::string& session);
// The results archive of file queued with action "UPDATE" (the current competition's record
// is used when file is current, so no report is built twice).
void QueueResultsUpdate(const std::string& file);

} // namespace ws
