#include "competition/refresh_after_change.h"

#include "competition/comp_info.h"
#include "competition/current_competition.h"
#include "competition/station_hooks.h"

#include <atomic>

namespace ws {
namespace {

std::atomic<long long> changeCount{0};

// The reloaded record keeps the report fragments until the results refresh replaces them, so
// public pages never go blank while it runs (or when it is skipped under a busy lock).
void ReloadCurrentRecord(const std::string& file) {
    if (CurrentCompetition()->CompFile != file) return;
    TPublishTicket ticket = TakePublishTicket();
    PublishCompData(file, GetCompInfo(file), ticket);
}

void RunResultsRefresh(const std::string& file) {
    auto hooks = StationHooks();
    if (hooks->RefreshResultsAndDashboard) hooks->RefreshResultsAndDashboard(file);
}

} // namespace

long long ResultsChangeCount() {
    return changeCount.load();
}

void RefreshAfterChange(const std::string& file) {
    if (file.empty()) return;
    // Counted before the refresh reads, so that refresh already reads the model whole.
    ++changeCount;
    ReloadCurrentRecord(file);
    RunResultsRefresh(file);
}

void RefreshAfterWeighIn(const std::string& file, long long weighInId) {
    if (file.empty()) return;
    PublishStoredWeighIn(file, weighInId);
    RunResultsRefresh(file);
}

} // namespace ws
