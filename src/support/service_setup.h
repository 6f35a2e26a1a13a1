#pragma once
// Whether this station has a results service to send to: the online service, or its own
// venue-network service on a master. Pages warn about internet connections and online results
// only then; a station without either keeps its archives and says so.
#include "support/settings.h"

namespace ws {

bool ServiceSetUp(const TSettings& settings);

} // namespace ws
