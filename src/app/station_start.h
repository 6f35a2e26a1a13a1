#pragma once
// Start-up and end steps the window and the headless station share, around the services.
#include "support/station_paths.h"

namespace ws {

// The weigh-in date, the base directories, the translators and the database engine; problems
// are reported on standard error and the station goes on.
void PrepareStation(const TStationPaths& paths);
void EndStation();

} // namespace ws
