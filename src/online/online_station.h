#pragma once
// What the online layer gives the station's wiring: its pages, its step of the periodic scan,
// and the hooks through which lower layers reach the service.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

// The competition pages list tournaments through the service; a weigh-in queues an "UPDATE"
// results archive of its competition.
void InstallOnlineHooks();
// The results archive of file queued with action "UPDATE" (the current competition's record
// is used when file is current, so no report is built twice).
void QueueResultsUpdate(const std::string& file);

} // namespace ws
