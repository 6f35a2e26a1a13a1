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
    auto current = CurrentCompetition();
    if (current->CompFile != file) return;
    TCompRec record = GetCompInfo(file);
    const TCompRec& old = current->CompInfo;
    record.ResultsHtml = old.ResultsHtml;
    record.CatResultsHtml = old.CatResultsHtml;
    record.WeighedHtml = old.WeighedHtml;
    record.OnScaleHtml = old.OnScaleHtml;
    record.HeavyBagHtml = old.HeavyBagHtml;
    record.HeavyFishHtml = old.HeavyFishHtml;
    record.DivResultHtml = old.DivResultHtml;
    record.DivTotResultHtml = old.DivTotResultHtml;
    PublishCompInfoFor(file, std::move(record));
}

} // namespace

void RefreshAfterChange(const std::string& file) {
    if (file.empty()) return;
    ReloadCurrentRecord(file);
    TRefreshHook hook;
    {
        std::lock_guard guard(hookMutex);
        hook = resultsRefresh;
    }
    if (hook) hook(file);
}

} // namespace ws
