#include "online/online_station.h"

#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "competition/current_competition.h"
#include "online/limits.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "support/event_log.h"
#include "support/station_paths.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace ws {

bool QueueResultsUpdate(const std::string& file) {
    // Devices weighing in at once would write the same results document, and finalising
    // writes the FINAL archive: one at a time (no request is made under this lock, only the
    // local files are written).
    std::lock_guard guard(ResultsArchiveLock());
    // Finalised (or deleted) meanwhile: its last archive is written and must stay.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return true;
    auto current = CurrentCompetition();
    TCompRec record = current->CompFile == file ? current->CompInfo : CompInfoWithReports(file);
    if (QueueCompetitionAction(file, "UPDATE", record)) return true;
    LogEvent(TEventLevel::Warning, "Cannot queue the results update of " + file);
    return false;
}

namespace {

// Marks a competition owing its UPDATE archive, beside the database.
constexpr const char* OwedMarkerExtension = ".owed";

std::mutex owedMutex;
std::set<std::string> owed; // noted since their archive was last written

std::string OwedMarker(const std::string& file) {
    return WithExtension(file, OwedMarkerExtension);
}

// The competitions owing an archive: noted in this run, or marked by an earlier one.
std::set<std::string> TakeOwed() {
    std::lock_guard guard(owedMutex);
    std::set<std::string> files;
    files.swap(owed);
    for (const std::string& marker :
         FilesWithExtension(StationPaths()->Competitions(), OwedMarkerExtension))
        files.insert(WithExtension(marker, ".FDB"));
    return files;
}

// The marker goes only when no weigh-in noted the file again while its archive was written.
void ForgetMarkerUnlessNotedAgain(const std::string& file) {
    std::lock_guard guard(owedMutex);
    if (owed.contains(file)) return;
    std::error_code error;
    std::filesystem::remove(OwedMarker(file), error);
}

} // namespace

void NoteResultsUpdateOwed(const std::string& file) {
    std::lock_guard guard(owedMutex);
    if (!owed.insert(file).second) return;
    std::ofstream marker(OwedMarker(file), std::ios::app);
    if (!marker)
        LogEvent(TEventLevel::Warning, "Cannot mark the results update of " + file + " as owed");
}

void WriteOwedResultsUpdates(bool discard) {
    for (const std::string& file : TakeOwed()) {
        if (discard || QueueResultsUpdate(file))
            ForgetMarkerUnlessNotedAgain(file);
        else
            NoteResultsUpdateOwed(file); // tried again at the next scan
    }
}

std::string FinalSendToMaster(const std::string& file, const std::string& session) {
    if (!session.empty()) return SendFinalToMaster(file, session, online_limits::FinalSendWait);
    LogEvent(TEventLevel::Warning, "No final send to the master without a login: " + file);
    return "<p><tl>Nothing was sent to the master: log in to Tallyfin Net first.</tl></p>";
}

} // namespace ws
