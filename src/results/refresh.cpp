#include "results/refresh.h"

#include "competition/current_competition.h"
#include "db/database_holder.h"
#include "results/dashboard.h"
#include "results/results_refresh.h"
#include "scoring/results_lock.h"

namespace ws {

void RefreshResultsAndDashboard(const std::string& file) {
    if (file.empty()) return;
    // Refreshes run one at a time and take their ticket in that order; the ticket keeps a
    // reload of the record that lands meanwhile from being undone by this publication.
    TResultsLockGuard lock = TryLockResults();
    if (!lock.owns_lock()) return;
    TPublishTicket ticket = TakePublishTicket();
    auto current = CurrentCompetition();
    bool isCurrent = current->CompFile == file;
    TCompRec record = isCurrent ? current->CompInfo : GetCompInfo(file);
    // The dashboard's connections reuse the attachment the fragments' refresh holds.
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    RebuildResultsFragments(file, record);
    if (!isCurrent) return;
    if (!PublishCompFragments(file, record, ticket)) return;
    RefreshDashboard(file, record);
}

} // namespace ws
