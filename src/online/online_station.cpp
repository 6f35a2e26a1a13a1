#include "online/online_station.h"

#include "competition/comp_actions.h"
#include "competition/current_competition.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "support/event_log.h"

#include <mutex>

namespace ws {

void QueueResultsUpdate(const std::string& file) {
    // Devices weighing in at once would write the same results document: one at a time (no
    // request is made under this lock, only the local files are written).
    static std::mutex writing;
    std::lock_guard guard(writing);
    auto current = CurrentCompetition();
    TCompRec record = current->CompFile == file ? current->CompInfo : CompInfoWithReports(file);
    if (!QueueCompetitionAction(file, "UPDATE", record))
        LogEvent(TEventLevel::Warning, "Cannot queue the results update of " + file);
}

void FinalSendToMaster(const std::string& file, const std::string& session) {
    if (session.empty())
        LogEvent(TEventLevel::Warning, "No final send to the master without a login: " + file);
    else
        (void)SendToMaster(file, session);
}

} // namespace ws
