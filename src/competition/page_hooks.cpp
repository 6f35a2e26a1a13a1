/*
 * Holds one process-wide set of page hooks behind a mutex. Setting replaces the whole set, and
 * reading returns a copy taken under the lock.
 */
#include "competition/page_hooks.h"

#include <mutex>

namespace ws {
namespace {
std::mutex hooksMutex;
TCompetitionPageHooks& Hooks() {
    static TCompetitionPageHooks hooks;
    return hooks;
}
} // namespace

void SetCompetitionPageHooks(TCompetitionPageHooks hooks) {
    std::lock_guard guard(hooksMutex);
    Hooks() = std::move(hooks);
}

TCompetitionPageHooks CompetitionPageHooks() {
    std::lock_guard guard(hooksMutex);
    return Hooks();
}

} // namespace ws
