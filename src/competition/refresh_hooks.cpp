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

void RefreshAfterChange(const std::string& file) {
    if (file.empty()) return;
    if (CurrentCompetition()->CompFile == file) PublishCompInfoFor(file, GetCompInfo(file));
    TRefreshHook hook;
    {
        std::lock_guard guard(hookMutex);
        hook = resultsRefresh;
    }
    if (hook) hook(file);
}

} // namespace ws
