#include "results/refresh.h"

#include "competition/current_competition.h"
#include "db/database_holder.h"
#include "results/dashboard.h"
#include "results/results_refresh.h"
#include "scoring/results_lock.h"

namespace ws {

bool RefreshResultsAndDashboard(const std::string& file) {
    if (file.empty()) return true;
    // Held until the new record is published, so an older refresh never overwrites a newer one.
    TResultsLockGuard lock = TryLockResults();
    if (!lock.owns_lock()) return false;
    auto current = CurrentCompetition();
    bool isCurrent = current->CompFile == file;
    TCompRec record = isCurrent ? current->CompInfo : GetCompInfo(file);
    // The dashboard's connections reuse the attachment the fragments' refresh holds.
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    RebuildResultsFragments(file, record);
    if (!isCurrent || !PublishCompInfoFor(file, record)) return true;
    RefreshDashboard(file, record);
    return true;
}

} // namespace ws
