#include "results/refresh.h"

#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "results/dashboard.h"
#include "results/results_fragments.h"
#include "scoring/results_lock.h"

namespace ws {

bool RefreshResultsAndDashboard(const std::string& file) {
    if (file.empty()) return true;
    // Refreshes run one at a time and take their ticket in that order; the ticket keeps a
    // reload of the record that lands meanwhile from being undone by this publication.
    TResultsLockGuard lock = TryLockResults();
    if (!lock.owns_lock()) return false;
    TPublishTicket ticket = TakePublishTicket();
    auto current = CurrentCompetition();
    bool isCurrent = current->CompFile == file;
    TCompRec record = isCurrent ? current->CompInfo : GetCompInfo(file);
    // The tour points' write transaction takes a second attachment; an idle one held spares it
    // the opening of the file.
    TDatabaseHolder holder;
    (void)holder.Hold(file);
    // The fragments and the dashboard read in one transaction on one attachment.
    TfbConnection connection(DatabaseInfoFor(file));
    auto model = RebuildResultsFragmentsFromModel(connection, record);
    if (!isCurrent || !PublishCompFragments(file, record, ticket)) return true;
    RebuildDashboard(connection, record, model.get());
    return true;
}

} // namespace ws
