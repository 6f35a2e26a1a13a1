#include "competition/refresh_hooks.h"

#include "competition/current_competition.h"

#include <mutex>

namespace ws {
namespace {
std::mutex hookMutex;
TRefreshHook resultsRefresh;
} // namespace

void SetResultsRefresh(TRefreshHook hook) {
    std::lock_guard guard(hookMutex);
    resultsRefresh = std::move(hook);
}

namespace {

// The reloaded record keeps the report fragments until the results refresh replaces them, so
// public pages never go blank while it runs (or when it is skipped under a busy lock).
void ReloadCurrentRecord(const std::string& file) {
    if (CurrentCompetition()->CompFile != file) return;
    TPublishTicket ticket = TakePublishTicket();
    PublishCompData(file, GetCompInfo(file), ticket);
}

void RunResultsRefresh(const std::string& file) {
    TRefreshHook hook;
    {
        std::lock_guard guard(hookMutex);
        hook = resultsRefresh;
    }
    if (hook) hook(file);
}

} // namespace

void RefreshAfterChange(const std::string& file) {
    if (file.empty()) return;
    ReloadCurrentRecord(file);
    RunResultsRefresh(file);
}

void RefreshAfterWeighIn(const std::string& file, long long weighInId) {
    if (file.empty()) return;
    PublishStoredWeighIn(file, weighInId);
    RunResultsRefresh(file);
}

} // namespace ws
