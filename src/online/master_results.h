#pragma once
// The master fetches the weigh-ins its slaves sent to the online service and merges them into
// its competition: all or nothing, matched by the service's id, so fetching twice changes
// nothing.
#include "competition/comp_rec.h"
#include "support/result.h"

#include <string>

namespace ws {

// Three groups of three digits joined by "-".
bool IsStationId(const std::string& id);
// A whole number, -1 (no tournament) included.
bool IsTourLink(const std::string& link);

// Downloads the master results archive of the station for the competition's tournament into a
// folder of its own below the temporary directory; the value is the archive's path.
TValueOr<std::string> GetMasterResults(const std::string& session, const TCompRec& record);
// Merges the weigh-ins of the archive's member stationId + ".txt" into file; the script is kept
// as "addweight.sql" in the temporary directory. The archive goes once merged.
TResult ImportMasterResults(const std::string& file, const std::string& archive,
                            const std::string& stationId);

} // namespace ws
