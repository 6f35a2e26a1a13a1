#include "online/online_station.h"

#include "competition/comp_actions.h"
#include "competition/current_competition.h"
#include "online/limits.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "support/event_log.h"

#include <filesystem>
#include <mutex>

namespace ws {

void QueueResultsUpdate(const std::string& file) {
    // Devices weighing in at once would write the same results document, and finalising
    // writes the FINAL archive: one at a time (no request is made under this lock, only the
    // local files are written).
    std::lock_guard guard(ResultsArchiveLock());
    // Finalised (or deleted) meanwhile: its last archive is written and must stay.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return;
    auto current = CurrentCompetition();
    TCompRec record = current->CompFile == file ? current->CompInfo : CompInfoWithReports(file);
    if (!QueueCompetitionAction(file, "UPDATE", record))
        LogEvent(TEventLevel::Warning, "Cannot queue the results update of " + file);
}

std::string FinalSendToMaster(const std::string& file, const std::string& session) {
    if (!session.empty()) return SendFinalToMaster(file, session, online_limits::FinalSendWait);
    LogEvent(TEventLevel::Warning, "No final send to the master without a login: " + file);
    return "<p><tl>Nothing was sent to the master: log in to Tallyfin Net first.</tl></p>";
}

} // namespace ws
