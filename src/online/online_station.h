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
// is used when file is current, so no report is built twice). False when it could not be
// written; true also when the file is gone (finalised or deleted: its last archive stays).
bool QueueResultsUpdate(const std::string& file);

// After a weigh-in: file owes an UPDATE archive. Only a marker beside it is written here (it
// outlives a crash); the archive itself is written by WriteOwedResultsUpdates, so a burst of
// weigh-ins costs one archive and the answer to a weigh-in none.
void NoteResultsUpdateOwed(const std::string& file);
// Writes the archive of every competition that owes one (noted in this run or marked on disk by
// an earlier one) and removes its marker. A competition noted again while its archive is
// written keeps its marker for the next call. With discard, the owed archives are not written
// (the caller would delete them unsent).
void WriteOwedResultsUpdates(bool discard = false);

} // namespace ws
